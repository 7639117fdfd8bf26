#include "pages/font_scheme.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>

namespace korvel {

namespace {

// The platform's font as it was before the scheme took over.
const QFont& platformFont() {
    static const QFont font = QApplication::font();
    return font;
}

}  // namespace

QFont BodyFont() {
    QFont f = platformFont();
    f.setBold(false);
    f.setItalic(false);
    // A little larger than the system's menus, as forms of data are read for hours; never
    // below 10 points.
    const qreal size = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
    f.setPointSizeF(qMax<qreal>(10.0, size * 1.2));
    return f;
}

QFont HeadingFont() {
    QFont f = BodyFont();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    f.setItalic(true);
    return f;
}

void ApplyFontScheme() {
    (void)platformFont();
    QApplication::setFont(BodyFont());
}

void MarkCaptions(QWidget* root) {
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (l->testAttribute(Qt::WA_SetFont) ||
            l->textInteractionFlags().testFlag(Qt::TextSelectableByMouse) || l->text().isEmpty())
            continue;
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    for (QGroupBox* g : root->findChildren<QGroupBox*>()) {
        if (g->title().isEmpty() || g->testAttribute(Qt::WA_SetFont))
            continue;
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
        // The box's contents stay in the body font.
        for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->testAttribute(Qt::WA_SetFont))
                child->setFont(BodyFont());
    }
}

}  // namespace korvel
