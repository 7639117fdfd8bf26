/*
 * Shows recent runs in one table and the files of the selected run in another, both read through
 * the data module's connection. The run's id, kept as user data in the first cell of its row,
 * links the two: reload() writes it and showFilesOfCurrentRun() reads it back to fetch the files.
 * A new selection refills the files by signal, while reload() blocks that signal and refills them
 * itself. The tables are arranged again after each resize and each reload.
 */
#include "pages/tools/import_journal.h"

#include "data/dm.h"
#include "import/run_journal.h"
#include "import/safe_text.h"
#include "pages/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvel {
namespace {

QTableWidget* table(QWidget* parent, const QString& name, const QStringList& titles) {
    auto* t = named(new QTableWidget(0, int(titles.size()), parent), name);
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setWordWrap(false);
    return t;
}

// The row must already exist, so callers set the row count first. The table owns its items and
// deletes the one a new item replaces, which lets a refill write over old rows. The tooltip gives
// the whole text where a column cuts it short.
void setRow(QTableWidget* t, int row, const QStringList& texts) {
    for (int column = 0; column < texts.size(); ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        item->setToolTip(texts[column]);
        t->setItem(row, column, item);
    }
}

}  // namespace

ImportJournal::ImportJournal(QWidget* parent) : QGroupBox(u"Журнал загрузок"_qs, parent) {
    setObjectName(u"gbImportJournal"_qs);
    sgRuns = table(this, u"sgRuns"_qs,
                   {u"Начало"_qs, u"Окончание"_qs, u"Вид"_qs, u"Загружено"_qs, u"Без изменений"_qs,
                    u"Отклонено"_qs, u"Пропущено"_qs, u"Итог"_qs, u"Кто"_qs});
    sgRunFiles = table(this, u"sgRunFiles"_qs, {u"№"_qs, u"Файл"_qs, u"Итог"_qs, u"Причина"_qs});
    auto* splitter = tables_ = named(new QSplitter(Qt::Horizontal, this), u"splJournal"_qs);
    splitter->addWidget(sgRuns);
    splitter->addWidget(sgRunFiles);
    splitter->setChildrenCollapsible(false);
    header_ = new QHBoxLayout;
    header_->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header_);
    layout->addWidget(splitter, 1);
    connect(sgRuns, &QTableWidget::itemSelectionChanged, this, [this] { showFilesOfCurrentRun(); });
}

void ImportJournal::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrange();
}

void ImportJournal::arrange() {
    // The width at which the runs need no horizontal scrolling: all columns, the frame on both
    // sides, and the vertical scroll bar, counted even while it is hidden.
    const int runs = sgRuns->horizontalHeader()->length() + 2 * sgRuns->frameWidth() +
                     sgRuns->verticalScrollBar()->sizeHint().width();
    const int width = tables_->width();
    // The files need room for a path and a reason of their own.
    const int files = qMax(sgRunFiles->horizontalHeader()->length() / 2, 360);
    // Below the runs only where the height holds both: the window keeps its smallest size.
    const int stacked = sgRuns->minimumSizeHint().height() +
                        sgRunFiles->minimumSizeHint().height() + tables_->handleWidth();
    // With 700 for the runs, a handle of 5 and 360 for the files, side by side needs 1065: at a
    // width of 1000 the files go below, unless the height cannot hold both tables at their
    // minimum.
    const bool beside =
        runs + tables_->handleWidth() + files <= width || tables_->height() < stacked;
    const Qt::Orientation orientation = beside ? Qt::Horizontal : Qt::Vertical;
    if (tables_->orientation() != orientation)
        tables_->setOrientation(orientation);
    if (beside)
        tables_->setSizes({runs, width - runs - tables_->handleWidth()});
}

void ImportJournal::setRefreshButton(QWidget* button) {
    header_->addWidget(button);
}

void ImportJournal::reload() {
    if (!dm)
        return;
    // The choice is remembered by id, since a run moves to another row when newer ones appear
    // above it. It has to be taken before the rows are overwritten.
    const QTableWidgetItem* chosen =
        sgRuns->currentRow() >= 0 ? sgRuns->item(sgRuns->currentRow(), 0) : nullptr;
    const int chosenId = chosen ? chosen->data(Qt::UserRole).toInt() : 0;
    // Read before the table is touched, so a failed query leaves the old rows in place.
    const std::vector<JournalRun> runs = RecentRuns(dm->conPg);
    // Changing the rows and the current cell would otherwise fire the selection handler and query
    // the files during the refill. With it blocked, the files have to be loaded by the explicit
    // call further down.
    const QSignalBlocker quiet(sgRuns);
    sgRuns->setRowCount(int(runs.size()));
    // The first row is the fallback when the chosen run is no longer listed; -1 leaves no current
    // row in an empty table.
    int current = runs.empty() ? -1 : 0;
    for (int row = 0; row < int(runs.size()); ++row) {
        const JournalRun& r = runs[size_t(row)];
        setRow(sgRuns, row,
               {r.started, r.finished, r.kind, r.stored, r.unchanged, r.refused, r.skipped,
                r.outcome, SafeText(r.who)});
        sgRuns->item(row, 0)->setData(Qt::UserRole, r.id);
        if (r.id == chosenId)
            current = row;
    }
    sgRuns->resizeColumnsToContents();
    sgRuns->setCurrentCell(current, 0);
    showFilesOfCurrentRun();
    // Comes after the columns are resized, because the arrangement is measured from their total
    // width.
    arrange();
}

void ImportJournal::showFilesOfCurrentRun() {
    const int row = sgRuns->currentRow();
    std::vector<JournalFile> files;
    // Without a current run the list stays empty, and the rows of the previous run are cleared
    // below.
    if (row >= 0)
        files = FilesOfRun(dm->conPg, sgRuns->item(row, 0)->data(Qt::UserRole).toInt());
    sgRunFiles->setRowCount(int(files.size()));
    for (int i = 0; i < int(files.size()); ++i) {
        const JournalFile& f = files[size_t(i)];
        setRow(sgRunFiles, i,
               {QString::number(f.seq), SafeText(f.path), f.outcome, SafeText(f.reason)});
    }
    sgRunFiles->resizeColumnsToContents();
}

}  // namespace korvel
