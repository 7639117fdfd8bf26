#include "pages/orgipra/limited_memo.h"

#include <QTextCursor>

namespace korvel {

namespace {

qsizetype characters(const QString& text) {
    return text.toUcs4().size();
}

}  // namespace

LimitedMemo::LimitedMemo(int maxCharacters, QWidget* parent)
    : QPlainTextEdit(parent), max_(maxCharacters) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] { dropOverflow(); });
}

void LimitedMemo::dropOverflow() {
    qsizetype over = characters(toPlainText()) - max_;
    if (over <= 0)
        return;
    // What just went in ends at the cursor: take the surplus back from there.
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, int(over));
    cursor.removeSelectedText();
    setTextCursor(cursor);
    // A text set as a whole leaves the cursor at its start: it keeps its first characters.
    over = characters(toPlainText()) - max_;
    if (over <= 0)
        return;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, int(over));
    end.removeSelectedText();
}

}  // namespace korvel
