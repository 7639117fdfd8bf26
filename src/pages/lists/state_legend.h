#pragma once

#include <QWidget>

namespace korvel {

// What the row colours of the IPRA lists mean: one chip per IPRA state and
// one for the deadline highlight.
class StateLegend : public QWidget {
    Q_OBJECT
  public:
    explicit StateLegend(QWidget* parent = nullptr);

    static QString alertText();
};

}  // namespace korvel
