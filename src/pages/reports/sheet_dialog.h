#pragma once

class QWidget;

namespace korvel {

class DbGrid;

// The execution sheet of one IPRA in a window of its own, with «Экспорт…» and «Печать…»:
// what the department sends back to the bureau. Opened from the IPRA lists for their current
// row; a level 0 login sees only its own organisation's IPRAs.
void ShowExecutionSheet(QWidget* parent, int prgId);

// Adds «Лист исполнения ИПРА…» to the context menu of an IPRA list, for its current row (the
// row's id column). A list without rows offers it disabled.
void AddSheetAction(DbGrid& grid);

}  // namespace korvel
