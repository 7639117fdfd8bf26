#pragma once

#include "pages/page.h"

namespace korvel {

class ExecutorsPage : public Page {
    Q_OBJECT
  public:
    explicit ExecutorsPage(Shell& shell, QWidget* parent = nullptr);

  private:
    Shell& shell_;
};

}  // namespace korvel
