#include "pages/reports/report_charts.h"

#include "pages/state_colours.h"
#include "reports/state_names.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalStackedBarSeries>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>

namespace korvel {

namespace {

QValueAxis* countAxis(int most) {
    auto* axis = new QValueAxis;
    axis->setLabelFormat(u"%d"_qs);
    axis->setRange(0, std::max(most, 1));
    axis->applyNiceNumbers();
    return axis;
}

}  // namespace

QChart* StatesChart(const std::vector<OrganisationStates>& data) {
    auto* chart = new QChart;
    chart->setTitle(u"ИПРА по ответственным организациям и состояниям"_qs);
    auto* series = new QHorizontalStackedBarSeries;
    QStringList organisations;
    for (const OrganisationStates& o : data)
        organisations.append(o.organisation);
    int most = 0;
    for (const OrganisationStates& o : data) {
        int sum = 0;
        for (int n : o.byState)
            sum += n;
        most = std::max(most, sum);
    }
    for (int state = 1; state <= 4; ++state) {
        auto* set = new QBarSet(IpraStateName(state));
        set->setColor(IpraStateColour(state).value_or(Qt::gray));
        set->setBorderColor(Qt::darkGray);
        for (const OrganisationStates& o : data)
            *set << o.byState[size_t(state - 1)];
        series->append(set);
    }
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(organisations);
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    QValueAxis* counts = countAxis(most);
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart* MonthsChart(const std::vector<MonthCount>& data) {
    auto* chart = new QChart;
    chart->setTitle(u"ИПРА с окончанием срока по месяцам"_qs);
    auto* series = new QBarSeries;
    auto* set = new QBarSet(u"ИПРА"_qs);
    set->setColor(DeadlineColour());
    set->setBorderColor(Qt::darkGray);
    QStringList months;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    int most = 0;
    for (const MonthCount& m : data) {
        *set << m.ipras;
        most = std::max(most, m.ipras);
        months.append(russian.standaloneMonthName(m.month.month(), QLocale::ShortFormat) + u' ' +
                      QString::number(m.month.year() % 100).rightJustified(2, u'0'));
    }
    series->append(set);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* axis = new QBarCategoryAxis;
    axis->append(months);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    QValueAxis* counts = countAxis(most);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    chart->legend()->hide();
    return chart;
}

QImage ChartImage(QChartView* view) {
    return view->grab().toImage();
}

}  // namespace korvel
