/*
 * Writes each recorded message box as one line, its line breaks turned to spaces, and reports
 * whether none was recorded.
 */
#include "common/unseen_dialogs.h"

namespace korvel::bench {

bool UnseenDialogs::noneShown(QTextStream& out) const {
    const QStringList shown = script_.texts();
    for (const QString& text : shown)
        out << "message box shown during the run (its figures are not to be trusted): "
            << QString(text).replace(u'\n', u' ') << '\n';
    out.flush();
    return shown.isEmpty();
}

}  // namespace korvel::bench
