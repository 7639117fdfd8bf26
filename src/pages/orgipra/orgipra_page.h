#pragma once

#include "pages/page.h"

namespace korvel {

class OrgIpraPage : public Page {
    Q_OBJECT
  public:
    explicit OrgIpraPage(Shell& shell, QWidget* parent = nullptr);

  private:
    Shell& shell_;
};

}  // namespace korvel
