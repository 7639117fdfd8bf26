#pragma once

#include "reports/report.h"

class QMenu;

namespace korvel {

class DbGrid;

// A grid's rows as a report: its shown columns in their order and titles, every row of its
// query as the grid holds it (numbers as numbers, dates as dates, the rest as the grid
// shows it), titled `title`.
Report GridReport(const DbGrid& grid, const QString& title);

// The grid's context menu: «Экспорт…» (ExportGrid) and «Печать…» (PrintGrid).
void AddExportMenu(DbGrid& grid);
// Those two entries added to `menu` (a page may put its own entries before them).
void FillGridMenu(QMenu& menu, DbGrid& grid);
// Exports the grid's rows, titled by the caption of the page it stands on, through the
// export dialog. True when a file was written.
bool ExportGrid(DbGrid& grid);
// The print preview of the grid's rows, titled like its export.
void PrintGrid(DbGrid& grid);

}  // namespace korvel
