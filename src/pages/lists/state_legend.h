#pragma once

#include <QWidget>

namespace korvel {

// What the row colours of the IPRA lists mean: one chip per IPRA state and
// one for the deadline highlight.
class StateLegend : public QWidget {
    Q_OBJECT
  public:
    explicit StateLegend(QWidget* parent = nullptr);

    // The alert chip's words, and the rule they stand for in its hint.
    static QString alertText();
    static QString alertHint();
};

}  // namespace korvel
