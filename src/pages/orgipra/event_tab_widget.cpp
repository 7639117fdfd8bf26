/*
 * Draws tabs on colours of their own and keeps the sheet below each tab in step. setPageColour
 * puts the colour into the sheet's palette and hands it to the bar, which holds one entry per tab,
 * an invalid colour meaning none. Painting lets the style draw all tabs first and then goes over
 * just the coloured ones.
 */
#include "pages/orgipra/event_tab_widget.h"

#include <QApplication>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace korvel {

void ColouredTabBar::setTabColour(int index, const QColor& colour) {
    if (index < 0 || index >= colours_.size())
        return;
    colours_[index] = colour;
    update();
}

QColor ColouredTabBar::tabColour(int index) const {
    return index >= 0 && index < colours_.size() ? colours_[index] : QColor();
}

void ColouredTabBar::tabInserted(int index) {
    // Done before the base call, so that the list already has a slot for the new tab; paintEvent
    // indexes it by tab without a range check.
    colours_.insert(index, QColor());
    setTabToolTip(index, tabText(index));
    QTabBar::tabInserted(index);
}

void ColouredTabBar::tabRemoved(int index) {
    if (index >= 0 && index < colours_.size())
        colours_.removeAt(index);
    QTabBar::tabRemoved(index);
}

void ColouredTabBar::paintEvent(QPaintEvent* event) {
    QTabBar::paintEvent(event);
    // Over the style's own tab: the colour inside its frame, then the caption again.
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i) || !colours_[i].isValid())
            continue;
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        // A tab of 100 by 30 gets a fill of 94 by 25.
        painter.fillRect(opt.rect.adjusted(3, 3, -3, -2), colours_[i]);
        opt.palette.setColor(QPalette::WindowText, Qt::black);
        opt.palette.setColor(QPalette::ButtonText, Qt::black);
        painter.drawControl(QStyle::CE_TabBarTabLabel, opt);
    }
}

EventTabWidget::EventTabWidget(QWidget* parent) : QTabWidget(parent) {
    bar_ = new ColouredTabBar(this);
    // Has to come before the first addTab: QTabWidget does not support changing the bar once it
    // has tabs.
    setTabBar(bar_);
    // Every tab stays in sight: a caption that does not fit is cut, and read whole in
    // its hint.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
}

void EventTabWidget::setPageColour(int index, const QColor& colour) {
    QWidget* sheet = widget(index);
    if (!sheet)
        return;
    // The sheet needs a real colour to fill with, while the bar gets the invalid one as it is and
    // skips its fill.
    const QColor shown =
        colour.isValid() ? colour : QApplication::palette().color(QPalette::Button);
    QPalette p = sheet->palette();
    p.setColor(QPalette::Window, shown);
    sheet->setPalette(p);
    sheet->setAutoFillBackground(true);
    bar_->setTabColour(index, colour);
}

QColor EventTabWidget::pageColour(int index) const {
    const QWidget* sheet = widget(index);
    return sheet ? sheet->palette().color(QPalette::Window) : QColor();
}

}  // namespace korvel
