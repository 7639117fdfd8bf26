#include "pages/overview/overview_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace korvel {

namespace {

// A bar's caption: at most a line long; the table holds the whole name.
QString caption(const QString& name) {
    constexpr int kLongest = 40;
    return name.size() <= kLongest ? name : name.left(kLongest - 1).trimmed() + u'…';
}

}  // namespace

QChart* OverviewChart(const std::vector<OverviewRow>& rows, int most) {
    std::vector<const OverviewRow*> shown;
    for (const OverviewRow& r : rows)
        shown.push_back(&r);
    std::stable_sort(shown.begin(), shown.end(), [](const OverviewRow* a, const OverviewRow* b) {
        return a->of(OverviewColumn::Ipras) > b->of(OverviewColumn::Ipras);
    });
    if (int(shown.size()) > most)
        shown.resize(size_t(most));
    // The first from the top, as the table reads.
    std::reverse(shown.begin(), shown.end());

    auto* chart = new QChart;
    chart->setTitle(u"Что требует внимания, по ответственным организациям"_qs);
    auto* series = new QHorizontalBarSeries;
    int top = 0;
    for (const OverviewColumnInfo& c : overviewColumns()) {
        if (c.column == OverviewColumn::Ipras)
            continue;
        auto* set = new QBarSet(c.caption);
        for (const OverviewRow* r : shown) {
            *set << r->of(c.column);
            top = std::max(top, r->of(c.column));
        }
        series->append(set);
    }
    chart->addSeries(series);
    QStringList names;
    for (const OverviewRow* r : shown) {
        // The short name where there is one: the table beside holds the whole.
        const QString full = r->shortName.isEmpty() ? r->name : r->shortName;
        QString name = caption(full);
        for (int n = 2; names.contains(name); ++n)
            name = caption(full) + u" (%1)"_qs.arg(n);
        names << name;
    }
    auto* organisations = new QBarCategoryAxis;
    organisations->append(names);
    // Cut to a category's height, a name read «…» wherever six bars leave it less than a
    // line; a line of at most 40 characters is drawn whole.
    organisations->setTruncateLabels(false);
    chart->addAxis(organisations, Qt::AlignLeft);
    series->attachAxis(organisations);
    auto* counts = new QValueAxis;
    counts->setLabelFormat(u"%d"_qs);
    // Ticks on whole numbers, so that no two read the same.
    const int step = std::max(1, (top + 4) / 5);
    counts->setRange(0, (top / step + 1) * step);
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    counts->setMinorTickCount(0);
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

}  // namespace korvel
