/*
 * Builds a wrapping row of coloured labels once, in the constructor; nothing is updated later.
 * Colours and state names come from IpraStateColour(), IpraStateName() and DeadlineColour(), so
 * the legend follows a change made there.
 */
#include "pages/lists/state_legend.h"

#include "pages/flow_layout.h"
#include "pages/state_colours.h"
#include "pages/widgets.h"
#include "reports/state_names.h"

#include <QLabel>

namespace korvel {

namespace {

QLabel* chip(QWidget* parent, const QColor& colour, const QString& text, const QString& name) {
    auto* l = named(new QLabel(text, parent), name);
    // A label does not fill its background by itself; without this the Window colour set below
    // would not show.
    l->setAutoFillBackground(true);
    l->setMargin(2);
    l->setFrameShape(QFrame::Box);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    return l;
}

}  // namespace

QString StateLegend::alertText() {
    return u"Близок срок окончания"_qs;
}

QString StateLegend::alertHint() {
    return u"Срок окончания в пределах периода оповещения"_qs;
}

StateLegend::StateLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(u"pLegend"_qs);
    auto* row = new FlowLayout(this, 6);
    row->setContentsMargins(0, 0, 0, 0);
    // The colour is dereferenced untested, so each state from 1 to 4 must have one; a state added
    // elsewhere needs this range extended.
    for (int s = 1; s <= 4; ++s)
        row->addWidget(
            chip(this, *IpraStateColour(s), IpraStateName(s), u"lLegendState%1"_qs.arg(s)));
    QLabel* alert = chip(this, DeadlineColour(), alertText(), u"lLegendAlert"_qs);
    alert->setToolTip(alertHint());
    row->addWidget(alert);
    QSizePolicy grows(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A narrower legend wraps into more lines and so needs more height.
    grows.setHeightForWidth(true);
    setSizePolicy(grows);
}

}  // namespace korvel
