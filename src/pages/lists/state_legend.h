#pragma once

#include <QWidget>

namespace korvel {

// What the row colours of the IPRA lists and the groups' tabs mean: one chip per mark
// (records/ipra_states.h): the four states, undistributed, ending soon, overdue, closed.
class StateLegend : public QWidget {
    Q_OBJECT
  public:
    explicit StateLegend(QWidget* parent = nullptr);

    // The alert chip's words, and the rule they stand for in its hint.
    static QString alertText();
    static QString alertHint();
    static QString overdueHint();
    static QString closedHint();
};

}  // namespace korvel
