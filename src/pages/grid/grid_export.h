#pragma once

#include "reports/report.h"

namespace korvel {

class DbGrid;

// A grid's rows as a report: its shown columns in their order and titles, every row of its
// query as the grid holds it (numbers as numbers, dates as dates, the rest as the grid
// shows it), titled `title`.
Report GridReport(const DbGrid& grid, const QString& title);

// The grid's context menu «Экспорт…», which runs ExportGrid.
void AddExportMenu(DbGrid& grid);
// Exports the grid's rows, titled by the caption of the page it stands on, through the
// export dialog. True when a file was written.
bool ExportGrid(DbGrid& grid);

}  // namespace korvel
