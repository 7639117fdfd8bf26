/*
 * Shows counts per organisation in a table and a bar chart, and turns a click on a count into a
 * call of the list opener. Each showing or refresh reads the rows anew into rows_, then fills the
 * table and builds the chart from them. The name cell of a table row carries that row's index in
 * rows_, so clicks and the export still find the right record once the user has sorted the table.
 * The split between table and chart follows the rows' heights until the user drags the handle.
 */
#include "pages/overview/overview_page.h"

#include "data/dm.h"
#include "pages/overview/overview_chart.h"
#include "pages/reports/export_dialog.h"
#include "pages/reports/report_charts.h"
#include "pages/widgets.h"
#include "platform/action.h"
#include "records/deadline_alert.h"
#include "records/org.h"
#include "reports/report.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace korvel {

namespace {

// Set on the cells of column 0 only: the position in rows_, which stays true when sorting moves
// the row.
constexpr int kRowIndexRole = Qt::UserRole + 1;

// The numbers sort as numbers.
QTableWidgetItem* numberItem(int n) {
    // The count goes in as an int, not as text: as text 10 would sort before 9.
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, n);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

OverviewPage::OverviewPage(QWidget* parent) : Page(parent) {
    setObjectName(u"tsOverview"_qs);
    lOverviewDesc =
        named(new QLabel(u"ИПРА по ответственным организациям. Число открывает список, который оно "
                         "считает; щелчок по заголовку столбца упорядочивает."_qs,
                         this),
              u"lOverviewDesc"_qs);
    lOverviewDesc->setWordWrap(true);
    bOverviewRefresh = refreshButton(this, u"bOverviewRefresh"_qs);
    bOverviewExport = named(new QPushButton(u"Экспорт…"_qs, this), u"bOverviewExport"_qs);
    connect(bOverviewExport, &QPushButton::clicked, this,
            action(this, [this] { bOverviewExportClick(); }));

    twOverview = named(new QTableWidget(this), u"twOverview"_qs);
    // The numbers' titles on two lines, so that the names keep the width.
    QStringList titles{u"Ответственная организация"_qs};
    // Table column c + 1 shows overviewColumns()[c], since column 0 is the name; the filling and
    // the click handler count on this shift.
    for (const OverviewColumnInfo& c : overviewColumns())
        titles << QString(c.caption).replace(u' ', u'\n');
    twOverview->setColumnCount(int(titles.size()));
    twOverview->setHorizontalHeaderLabels(titles);
    twOverview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    twOverview->setSelectionBehavior(QAbstractItemView::SelectItems);
    twOverview->setSelectionMode(QAbstractItemView::SingleSelection);
    twOverview->setWordWrap(true);
    twOverview->verticalHeader()->hide();
    twOverview->setSortingEnabled(true);
    // The names whole: their column takes the room the numbers leave, and wraps.
    QHeaderView* h = twOverview->horizontalHeader();
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < twOverview->columnCount(); ++c)
        h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    connect(twOverview, &QTableWidget::cellClicked, this,
            action(this, [this](int row, int column) { twOverviewCellClick(row, column); }));
    // Activation from the keyboard, such as Enter on a cell, takes the same path as a click.
    connect(twOverview, &QTableWidget::cellActivated, this,
            action(this, [this](int row, int column) { twOverviewCellClick(row, column); }));

    chOverview = named(new QChartView(this), u"chOverview"_qs);
    chOverview->setRenderHint(QPainter::Antialiasing);
    chOverview->setMinimumHeight(220);

    auto* bar = new QHBoxLayout;
    bar->addWidget(lOverviewDesc, 1);
    bar->addWidget(bOverviewExport);
    bar->addWidget(bOverviewRefresh);
    splOverview = named(new QSplitter(Qt::Vertical, this), u"splOverview"_qs);
    // Neither the table nor the chart can be dragged down to nothing.
    splOverview->setChildrenCollapsible(false);
    splOverview->addWidget(twOverview);
    splOverview->addWidget(chOverview);
    splOverview->setStretchFactor(0, 3);
    splOverview->setStretchFactor(1, 2);
    // Qt emits this for a drag of the handle, not for setSizes, so shareHeight does not switch
    // itself off.
    connect(splOverview, &QSplitter::splitterMoved, this, [this] { handleMoved_ = true; });
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addLayout(bar);
    page->addWidget(splOverview, 1);
}

OverviewPage::~OverviewPage() = default;

void OverviewPage::tsOverviewShow() {
    rows_ = readOverview(dm->adoqTmp, Today(), alertPeriod);
    fillTable();
    // The view releases the previous chart to the caller when it gets a new one, so the old
    // pointer is taken first and deleted after the swap.
    QChart* old = chOverview->chart();
    chOverview->setChart(OverviewChart(rows_));
    delete old;
    QTimer::singleShot(0, this, [this] { shareHeight(); });  // once the rows have their heights
}

void OverviewPage::shareHeight() {
    const int total = splOverview->height() - splOverview->handleWidth();
    // Before the first layout there may be no height to share; a handle the user has placed stays
    // where it is.
    if (handleMoved_ || total <= 0)
        return;
    int rows = twOverview->horizontalHeader()->height() + 2 * twOverview->frameWidth();
    for (int r = 0; r < twOverview->rowCount(); ++r)
        rows += twOverview->rowHeight(r);
    if (twOverview->horizontalScrollBar()->isVisible())
        rows += twOverview->horizontalScrollBar()->height();
    // With 600 pixels in all and a chart minimum of 220, rows needing 500 get 380, and rows
    // needing 90 get 200, a third. The inner max keeps the upper bound from falling below the
    // lower, which std::clamp requires: at 300 in all, both are 100.
    const int table =
        std::clamp(rows, total / 3, std::max(total / 3, total - chOverview->minimumHeight()));
    splOverview->setSizes({table, total - table});
}

void OverviewPage::fillTable() {
    // With sorting on, setting a cell of the sorted column could move the row at once, and the
    // next cells for r would land in another row.
    twOverview->setSortingEnabled(false);
    twOverview->clearContents();
    twOverview->setRowCount(int(rows_.size()));
    QFont link = twOverview->font();
    link.setUnderline(true);
    const QColor linkColour = palette().color(QPalette::Link);
    for (int r = 0; r < int(rows_.size()); ++r) {
        const OverviewRow& row = rows_[size_t(r)];
        auto* name = new QTableWidgetItem(row.name);
        name->setToolTip(row.name);
        name->setData(kRowIndexRole, r);
        // The row without an organisation, the undistributed IPRAs, stands out in italics.
        if (!row.orgId) {
            QFont bold = name->font();
            bold.setItalic(true);
            name->setFont(bold);
        }
        twOverview->setItem(r, 0, name);
        for (int c = 0; c < kOverviewColumnCount; ++c) {
            const int n = row.n[size_t(c)];
            QTableWidgetItem* item = numberItem(n);
            // A zero stays plain, as a click on it opens nothing.
            if (n > 0) {
                // What a click opens, said where the number is.
                item->setFont(link);
                item->setForeground(linkColour);
                item->setToolTip(u"Открыть список: %1, %2"_qs.arg(
                    row.name, overviewColumns()[size_t(c)].caption));
            }
            twOverview->setItem(r, c + 1, item);
        }
    }
    // This sorts at once by the header's current column, so the heights below are measured on the
    // final order.
    twOverview->setSortingEnabled(true);
    twOverview->resizeRowsToContents();
    // A name of 350 characters keeps to three lines on a narrow screen; its hint holds it whole.
    const int most = 3 * twOverview->fontMetrics().lineSpacing() + 8;
    // With a line spacing of 16 the limit is 56 pixels: a row of 40 keeps its height, one of 90 is
    // cut to 56.
    for (int r = 0; r < twOverview->rowCount(); ++r)
        if (twOverview->rowHeight(r) > most)
            twOverview->setRowHeight(r, most);
}

void OverviewPage::twOverviewCellClick(int row, int column) {
    // The name column opens nothing, nor does any cell until setOpenList has been given a
    // function.
    if (column < 1 || column > kOverviewColumnCount || !openList_)
        return;
    const QTableWidgetItem* name = twOverview->item(row, 0);
    const QTableWidgetItem* number = twOverview->item(row, column);
    if (!name || !number || number->data(Qt::DisplayRole).toInt() == 0)
        return;
    // If sorting has put rows_[4] on top, a click in table row 0 reads 4 here.
    const int index = name->data(kRowIndexRole).toInt();
    if (index < 0 || index >= int(rows_.size()))
        return;
    // Table column 3 takes overviewColumns()[2]; an empty orgId asks for the undistributed IPRAs,
    // an empty list for all of them.
    openList_(rows_[size_t(index)].orgId, overviewColumns()[size_t(column - 1)].list);
}

Report OverviewPage::overviewReport() const {
    Report r;
    r.title = u"Обзор по ответственным организациям"_qs;
    r.made = QDate::currentDate();
    r.sheetName = u"Обзор"_qs;
    r.columns << ReportColumn{u"Ответственная организация"_qs, ColumnKind::Text};
    for (const OverviewColumnInfo& c : overviewColumns())
        r.columns << ReportColumn{c.caption, ColumnKind::Integer};
    // In the order the table shows.
    for (int row = 0; row < twOverview->rowCount(); ++row) {
        // The table gives only the order; the values come from rows_.
        const int index = twOverview->item(row, 0)->data(kRowIndexRole).toInt();
        const OverviewRow& o = rows_[size_t(index)];
        QList<QVariant> cells{o.name};
        for (int n : o.n)
            cells << n;
        r.addRow(std::move(cells));
    }
    return r;
}

void OverviewPage::bOverviewExportClick() {
    Report r = overviewReport();
    // The chart is added for the export alone; overviewReport returns just the table.
    r.charts << ChartImage(chOverview);
    ExportWithDialog(this, r, u"Обзор"_qs);
}

}  // namespace korvel
