#pragma once

#include "pages/page.h"

namespace korvel {

class DistributePage : public Page {
    Q_OBJECT
  public:
    explicit DistributePage(Shell& shell, QWidget* parent = nullptr);

  private:
    Shell& shell_;
};

}  // namespace korvel
