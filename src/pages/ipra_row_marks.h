#pragma once

#include "data/days.h"
#include "pages/grid/grid_column.h"
#include "records/ipra_marks.h"

#include <QVariant>
#include <optional>

namespace korvel {

// strenddt (DD.MM.YYYY) as a day; none when it is NULL or no such date.
std::optional<Day> endDayOf(const QVariant& strEndDt);

// The mark of one row of an IPRA list from its values as the list reads them: the state,
// whether it has a responsible organisation, and strenddt.
std::optional<IpraMark> ListRowMark(const QVariant& state, bool distributed,
                                    const QVariant& strEndDt, Day today, int period);

// A mark's colours (brush, text); none keeps the grid's own.
RowColours MarkRowColours(std::optional<IpraMark> mark);

// The colour of a list's «Бюро» cell (bureau_text, the words of lists/bureau_marks.h): the
// late report's own colour; none for any other.
QColor BureauCellColour(const QVariant& bureauText);

// The «Бюро» column of the IPRA lists.
GridColumn BureauColumn();

// A deadline mark: ending soon or overdue.
inline bool IsDeadlineMark(std::optional<IpraMark> mark) {
    return mark == IpraMark::EndingSoon || mark == IpraMark::Overdue;
}

}  // namespace korvel
