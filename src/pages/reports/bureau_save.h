#pragma once

#include "reports/bureau_read.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace korvel {

// The documents for the bureau written to files from the screen, as «korvel report bureau»
// writes them: the period's register, or a PDF or XML file for each ready IPRA, into a
// folder the user chooses.

struct BureauSaveChoice {
    QString word;     // the format's word, as --format takes it
    QString caption;  // of its menu item
};
const QList<BureauSaveChoice>& BureauSaveChoices();

// Asks for the folder, reads where the reports read and writes the selection's documents in
// the format of `word`, then says what was written. Returns the files written; none when
// the user cancels. Throws Error (nothing ready, a folder that cannot be written) with the
// text to show; a failed run leaves no file.
QStringList SaveBureauFiles(QWidget* parent, const BureauSelection& s, const QString& word);

}  // namespace korvel
