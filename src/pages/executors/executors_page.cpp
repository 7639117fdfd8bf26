#include "pages/executors/executors_page.h"

namespace korvel {

ExecutorsPage::ExecutorsPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsExecutors"_qs);
}

}  // namespace korvel
