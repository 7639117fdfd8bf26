#include "pages/reports/report_charts.h"

#include "pages/state_colours.h"
#include "records/ipra_states.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalStackedBarSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>

namespace korvel {

namespace {

// A count axis whose ticks fall on whole numbers (1, 2 or 5 times a power of ten apart),
// so that no two ticks read the same; it ends a step above the most, which leaves room for
// the bars' numbers.
QValueAxis* countAxis(int most) {
    int step = 1;
    for (int power = 1; step * 8 < most; power *= 10) {
        for (int m : {1, 2, 5}) {
            step = m * power;
            if (step * 8 >= most)
                break;
        }
    }
    const int top = (std::max(most, 0) / step + 1) * step;
    auto* axis = new QValueAxis;
    axis->setLabelFormat(u"%d"_qs);
    axis->setRange(0, top);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setMinorTickCount(0);
    return axis;
}

// An organisation as a bar's caption: its short name when it has one, at most a line long;
// the full name stays in the report's table.
QString barCaption(const OrganisationStates& o) {
    constexpr int kLongest = 36;
    const QString name = o.shortName.isEmpty() ? o.organisation : o.shortName;
    return name.size() <= kLongest ? name : name.left(kLongest - 1).trimmed() + u'…';
}

// Russian three-letter month names, as tables print them (the locale's short forms carry
// dots and read like a day: «дек. 26»).
QString monthCaption(const QDate& month, bool withYear) {
    static const char16_t* const names[] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                            u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
    const QString name = QString::fromUtf16(names[month.month() - 1]);
    // A category axis draws its captions as rich text: the year goes on a second line.
    return withYear ? name + u"<br>"_qs + QString::number(month.year()) : name;
}

}  // namespace

QChart* StatesChart(const std::vector<OrganisationStates>& data) {
    auto* chart = new QChart;
    chart->setTitle(u"ИПРА по ответственным организациям и состояниям"_qs);
    auto* series = new QHorizontalStackedBarSeries;
    QStringList organisations;
    for (const OrganisationStates& o : data) {
        // Categories must differ: two organisations may share a short name.
        QString caption = barCaption(o);
        for (int n = 2; organisations.contains(caption); ++n)
            caption = barCaption(o) + u" (%1)"_qs.arg(n);
        organisations.append(caption);
    }
    int most = 0;
    for (const OrganisationStates& o : data) {
        int sum = 0;
        for (int n : o.byState)
            sum += n;
        most = std::max(most, sum);
    }
    for (int state = 1; state <= kClosedState; ++state) {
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
    int most = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        const MonthCount& m = data[i];
        *set << m.ipras;
        most = std::max(most, m.ipras);
        // The year under the first month and under each January.
        months.append(monthCaption(m.month, i == 0 || m.month.month() == 1));
    }
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    set->setLabelColor(Qt::black);
    chart->addSeries(series);
    auto* axis = new QBarCategoryAxis;
    axis->append(months);
    // A caption is cut to its month's width measured as one line («янв 2027»), which left
    // the year as «20…» on a laptop and in the PDF; the year alone is no wider than a month.
    axis->setTruncateLabels(false);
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
