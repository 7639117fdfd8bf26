/*
 * Explains the list colours with a row of small filled labels that wraps when narrow. The
 * constructor walks ipraMarks() and takes each chip's words and colour from that table, while
 * object names and hints are picked here by mark. The late-report chip is added after them on
 * request, from the bureau marks instead. The texts are static functions, so they can be had
 * without building a legend.
 */
#include "pages/lists/state_legend.h"

#include "lists/bureau_marks.h"
#include "pages/flow_layout.h"
#include "pages/state_colours.h"
#include "pages/widgets.h"
#include "records/ipra_states.h"

#include <QLabel>

namespace korvel {

namespace {

// Makes one chip: a boxed label filled with the colour, its text black whatever the theme.
QLabel* chip(QWidget* parent, const QColor& colour, const QString& text, const QString& name) {
    auto* l = named(new QLabel(text, parent), name);
    // Without this the label would not paint the Window colour set in its palette below.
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
    return ipraMarkInfo(IpraMark::EndingSoon).name;
}

QString StateLegend::alertHint() {
    return u"Срок окончания в пределах периода оповещения"_qs;
}

QString StateLegend::overdueHint() {
    return u"Срок окончания прошёл, а приняты не все мероприятия"_qs;
}

QString StateLegend::closedHint() {
    return u"ИПРА закрыта: отказ от её реализации в целом или закрытие без исполнения; в "
           "рабочих списках её нет, в отчётах и поиске она есть"_qs;
}

// Adds to the bureau mark's own hint that the colour belongs to a cell, unlike the row colours of
// the other chips.
QString StateLegend::reportLateHint() {
    return BureauMarkHint(BureauMark::Late) + u" (цвет ячейки «Бюро»)"_qs;
}

StateLegend::StateLegend(QWidget* parent, bool bureau) : QWidget(parent) {
    setObjectName(u"pLegend"_qs);
    auto* row = new FlowLayout(this, 6);
    row->setContentsMargins(0, 0, 0, 0);
    // Every mark a row or a group's tab can show, by the one table of them.
    for (const IpraMarkInfo& m : ipraMarks()) {
        // The first four marks are numbered from their enum values: 0 gives lLegendState1 and 3
        // gives lLegendState4, so those states must stay first in IpraMark. The rest are matched
        // by name, and the last branch takes whatever is left: a mark newly added to the table
        // would also be named lLegendOverdue until it gets a branch.
        QString name;
        if (const int s = int(m.mark) + 1; s <= 4)
            name = u"lLegendState%1"_qs.arg(s);
        else if (m.mark == IpraMark::Undistributed)
            name = u"lLegendUndistributed"_qs;
        else if (m.mark == IpraMark::EndingSoon)
            name = u"lLegendAlert"_qs;
        else if (m.mark == IpraMark::Closed)
            name = u"lLegendClosed"_qs;
        else
            name = u"lLegendOverdue"_qs;
        QLabel* l = chip(this, colourOf(m.colour), m.name, name);
        // Only these three marks get a hint; the other chips speak through their name alone.
        if (m.mark == IpraMark::EndingSoon)
            l->setToolTip(alertHint());
        else if (m.mark == IpraMark::Overdue)
            l->setToolTip(overdueHint());
        else if (m.mark == IpraMark::Closed)
            l->setToolTip(closedHint());
        row->addWidget(l);
    }
    // Not a row's colour: the «Бюро» cell's, beside the row's own.
    if (bureau) {
        // Capitalised as the other chips; the cell says it in its own case.
        QString name = BureauMarkName(BureauMark::Late);
        // Needs a non-empty name, as the first character is written in place.
        name[0] = name[0].toUpper();
        QLabel* late = chip(this, ReportLateColour(), name, u"lLegendReportLate"_qs);
        late->setToolTip(reportLateHint());
        row->addWidget(late);
    }
    // Tells the layout around it that the height depends on the width, since a narrower legend
    // wraps into more lines.
    QSizePolicy grows(QSizePolicy::Preferred, QSizePolicy::Preferred);
    grows.setHeightForWidth(true);
    setSizePolicy(grows);
}

}  // namespace korvel
