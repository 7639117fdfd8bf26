/*
 * Limits a text field by trimming after each change instead of refusing input beforehand, so
 * typing, pasting and text set by code all pass the same check. Single-line mode adds its own
 * handling of Enter and pasted line breaks.
 */
#include "pages/orgipra/limited_memo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace korvel {

namespace {

// Counts code points, not UTF-16 units: an emoji stored as a surrogate pair counts once.
qsizetype characters(const QString& text) {
    return text.toUcs4().size();
}

}  // namespace

LimitedMemo::LimitedMemo(int maxCharacters, QWidget* parent)
    : QPlainTextEdit(parent), max_(maxCharacters) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] { dropOverflow(); });
}

void LimitedMemo::setSingleLine(bool on) {
    singleLine_ = on;
    setLineWrapMode(on ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setTabChangesFocus(on);
    if (on) {
        // Frame and document margin count twice, for top and bottom. The height is taken from the
        // font at this moment, so a later font change needs another call.
        const int frame = 2 * frameWidth() + int(2 * document()->documentMargin());
        setFixedHeight(fontMetrics().lineSpacing() + frame + 2);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void LimitedMemo::keyPressEvent(QKeyEvent* event) {
    if (singleLine_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->ignore();  // to the form
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedMemo::insertFromMimeData(const QMimeData* source) {
    if (!singleLine_ || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // The pair goes first, so a Windows line break becomes one blank, not two.
    text.replace(u"\r\n"_qs, u" "_qs).replace(u'\n', u' ').replace(u'\r', u' ');
    insertPlainText(text);
}

void LimitedMemo::dropOverflow() {
    qsizetype over = characters(toPlainText()) - max_;
    if (over <= 0)
        return;
    // What just went in ends at the cursor: take the surplus back from there.
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    // With a limit of 10, pasting 5 characters into 8 gives 13, and the last 3 pasted are removed.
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
