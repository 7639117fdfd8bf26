#include "pages/names/names_page.h"

namespace korvel {

NamesPage::NamesPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsNames"_qs);
}

}  // namespace korvel
