#pragma once

#include <QWidget>

namespace korvel {

// What the row colours of the IPRA lists and the groups' tabs mean: one chip per mark
// (records/ipra_states.h): the four states, undistributed, ending soon, overdue, closed; and
// the colour of the «Бюро» cell of a report to the bureau that is late.
class StateLegend : public QWidget {
    Q_OBJECT
  public:
    // `bureau`: with the chip of the «Бюро» cell (the lists that show that column).
    explicit StateLegend(QWidget* parent = nullptr, bool bureau = false);

    // The alert chip's words, and the rule they stand for in its hint.
    static QString alertText();
    static QString alertHint();
    static QString overdueHint();
    static QString closedHint();
    static QString reportLateHint();
};

}  // namespace korvel
