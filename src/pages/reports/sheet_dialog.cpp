/*
 * Shows one IPRA's execution sheet in a modal dialog, with export and print, and adds the grid
 * action that opens it. The action takes the id from the grid's current row; ShowExecutionSheet
 * restricts the request to the viewer, builds the report and lends it to a local model. Report,
 * model and dialog all live on the stack for as long as exec() runs.
 */
#include "pages/reports/sheet_dialog.h"

#include "data/dm.h"
#include "data/query.h"
#include "pages/grid/db_grid.h"
#include "pages/reports/export_dialog.h"
#include "pages/reports/report_model.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/deadline_alert.h"
#include "records/org.h"
#include "reports/report_builder.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace korvel {

void ShowExecutionSheet(QWidget* parent, int prgId) {
    if (!curOrg)
        throw Error(u"Не выполнен вход"_qs);
    ReportRequest request;
    request.kind = ReportKind::Sheet;
    request.prgId = prgId;
    // Applied before the report is built, so that an id from a grid is held to the viewer's limits
    // like a choice on the reports page.
    request = RestrictedToViewer(request, *curOrg);
    const ReadRoute::Choice from = dm->reads.choose();
    if (!from.notice.isEmpty())
        Dialogs::warn(parent, from.notice);
    // Declared before the dialog and the model, and so destroyed after both; the model and the
    // button handlers refer to it without a copy.
    const Report report =
        BuildReport(from.connection, request, ReportContext{Today(), alertPeriod, curOrg->name});

    QDialog dialog(parent);
    dialog.setObjectName(u"fSheet"_qs);
    dialog.setWindowTitle(report.title);
    auto* heading = new QLabel(report.preamble.join(u'\n'), &dialog);
    heading->setObjectName(u"lSheetHeading"_qs);
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* table = new QTableView(&dialog);
    table->setObjectName(u"tvSheet"_qs);
    ReportModel model;
    model.setReport(&report);
    table->setModel(&model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(true);
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    auto* bExport = new QPushButton(u"Экспорт…"_qs, &dialog);
    bExport->setObjectName(u"bSheetExport"_qs);
    auto* bPrint = new QPushButton(u"Печать…"_qs, &dialog);
    bPrint->setObjectName(u"bSheetPrint"_qs);
    auto* bClose = new QPushButton(u"Закрыть"_qs, &dialog);
    // Capturing by reference works because these handlers run only while exec() below keeps this
    // function's locals alive.
    QObject::connect(bExport, &QPushButton::clicked, &dialog,
                     [&] { ExportWithDialog(&dialog, report, u"Лист исполнения ИПРА"_qs); });
    QObject::connect(bPrint, &QPushButton::clicked, &dialog,
                     [&] { PrintWithPreview(&dialog, report); });
    QObject::connect(bClose, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bExport);
    buttons->addWidget(bPrint);
    buttons->addStretch();
    buttons->addWidget(bClose);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(heading);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);
    // As large as a sheet needs, within the screen it opens on.
    const QRect room =
        (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // On an available area of 1024 by 700 this gives 921 by 600: nine tenths of the width, and the
    // fixed limit for the height.
    dialog.resize(std::min(1100, room.width() * 9 / 10), std::min(600, room.height() * 9 / 10));
    dialog.exec();
    model.setReport(nullptr);
}

// The grid owns the action, so the captured reference cannot outlive it. The grid's query must
// have an "id" field holding the IPRA's id.
void AddSheetAction(DbGrid& grid) {
    auto* sheet = new QAction(u"Лист исполнения ИПРА…"_qs, &grid);
    sheet->setObjectName(u"actSheet"_qs);
    QObject::connect(sheet, &QAction::triggered, &grid, action(&grid, [&grid] {
                         const Query* q = grid.query();
                         // With no query, or one standing past its last row as an empty one does,
                         // there is no id to read.
                         if (!q || q->eof())
                             return;
                         ShowExecutionSheet(&grid, q->field(u"id"_qs).asInteger());
                     }));
    grid.addAction(sheet);
}

}  // namespace korvel
