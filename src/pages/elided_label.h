#pragma once

#include <QLabel>

namespace korvel {

// A one-line label that shows as much of its text as fits, ending in "…", and the whole
// text in its hint; text() stays the whole text. For values that may be very long (an
// organisation's name of 350 characters) where a wrapped block would push the page down.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace korvel
