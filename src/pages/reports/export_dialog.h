#pragma once

#include "reports/report.h"

#include <QString>

class QWidget;

namespace korvel {

// «Экспорт…»: asks where to write the report (the type follows the chosen filter or the
// name's ending: .xlsx, .csv, .pdf), writes it with a progress window that can stop a long
// export, and says so in a message box when the file cannot be written. True when a file was
// written.
bool ExportWithDialog(QWidget* parent, const Report& report, const QString& suggestedName);

// «Печать…»: Qt's print preview of the report, printed from there.
void PrintWithPreview(QWidget* parent, const Report& report);

}  // namespace korvel
