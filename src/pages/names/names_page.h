#pragma once

#include "pages/page.h"

namespace korvel {

class NamesPage : public Page {
    Q_OBJECT
  public:
    explicit NamesPage(Shell& shell, QWidget* parent = nullptr);

  private:
    Shell& shell_;
};

}  // namespace korvel
