/*
 * Cuts the text afresh on each paint to the width at hand, so a resize or a new text needs no
 * handling of its own here.
 */
#include "pages/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace korvel {

// Four ellipses wide, so a layout may shrink the label far below its text.
QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(u"…"_qs) * 4, fm.height()};
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    // Text 900 pixels wide asks for 600.
    return {qMin(fm.horizontalAdvance(text()), 600), fm.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent* e) {
    // The hint follows the text, whoever sets it.
    if (e->type() == QEvent::Paint && toolTip() != text())
        setToolTip(text());
    return QLabel::event(e);
}

}  // namespace korvel
