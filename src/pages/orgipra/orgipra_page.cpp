#include "pages/orgipra/orgipra_page.h"

namespace korvel {

OrgIpraPage::OrgIpraPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsOrgIpra"_qs);
}

}  // namespace korvel
