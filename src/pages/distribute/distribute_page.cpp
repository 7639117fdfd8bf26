#include "pages/distribute/distribute_page.h"

namespace korvel {

DistributePage::DistributePage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsDistribute"_qs);
}

}  // namespace korvel
