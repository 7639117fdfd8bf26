/*
 * Shows read-only detail text whose background and keyboard layout follow the focus. Gaining focus
 * repaints the base colour and then calls the current layout switch; losing it only restores the
 * colour. The switch is one function shared by all memos, so replacing it affects each of them.
 */
#include "pages/distribute/detail_memo.h"

#include "platform/keyboard_layout.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace korvel {

namespace {

LayoutSwitch& currentSwitch() {
    static LayoutSwitch s = [](const QString& id) { activateKeyboardLayout(id); };
    return s;
}

}  // namespace

void mReprDocEnter() {
    // An empty function turns the switching off.
    if (const LayoutSwitch& s = currentSwitch())
        s(kRussianLayout);
}

LayoutSwitch setLayoutSwitch(LayoutSwitch layoutSwitch) {
    LayoutSwitch old = std::move(currentSwitch());
    currentSwitch() = std::move(layoutSwitch);
    return old;
}

DetailMemo::DetailMemo(QWidget* parent, bool whiteWhenFocused)
    : QPlainTextEdit(parent), whiteWhenFocused_(whiteWhenFocused) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    paintBase(false);
}

void DetailMemo::setLines(const QStringList& lines) {
    setPlainText(lines.join(u'\n'));
}

int DetailMemo::shownLineCount() const {
    // An empty document still holds one block, which would count as a line below.
    if (document()->isEmpty())
        return 0;
    // The width the text wraps at: the viewport's, which is only laid out
    // once the memo is shown, so it is worked out from the memo's own width.
    const QScrollBar* bar = verticalScrollBar();
    const bool barShown = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    const qreal width = contentsRect().width() - (barShown ? bar->sizeHint().width() : 0) -
                        2 * document()->documentMargin();
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(wordWrapMode());
    int lines = 0;
    // Each block is laid out anew at the computed width, so the count does not depend on the memo
    // having been shown.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QTextLayout layout(b.text(), font());
        layout.setTextOption(option);
        layout.beginLayout();
        int inBlock = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A memo narrower than its margins would give a zero or negative width.
            line.setLineWidth(qMax<qreal>(width, 1));
            ++inBlock;
        }
        layout.endLayout();
        // A blank line takes up room too: "a", "" and "b" count as three.
        lines += qMax(inBlock, 1);
    }
    return lines;
}

void DetailMemo::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    paintBase(true);
    mReprDocEnter();
}

void DetailMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    paintBase(false);
}

void DetailMemo::paintBase(bool focused) {
    QPalette p = palette();
    // Only Base is overwritten, so ToolTipBase stays in the palette to return to when the focus
    // leaves.
    p.setColor(QPalette::Base,
               focused && whiteWhenFocused_ ? QColor(Qt::white) : p.color(QPalette::ToolTipBase));
    setPalette(p);
}

}  // namespace korvel
