/*
 * Turns the rows behind a grid into a typed report and offers it for export or printing from the
 * grid's context menu. A right-click builds a fresh menu; its two entries take the caption of the
 * tab page the grid stands on, have GridReport read the query to its end and hand the result to
 * the export dialog or the print preview. GridReport settles each column's kind in a first pass,
 * then converts the cells to that kind in a second.
 */
#include "pages/grid/grid_export.h"

#include "data/field.h"
#include "data/query.h"
#include "pages/grid/db_grid.h"
#include "pages/reports/export_dialog.h"
#include "records/org.h"

#include <QMenu>
#include <QTabWidget>

namespace korvel {

namespace {

// Integers and plain dates keep their type; the rest, a double or a QDateTime included, becomes
// Text and is written as display text.
ColumnKind kindOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return ColumnKind::Integer;
        case QMetaType::QDate:
            return ColumnKind::Date;
        default:
            return ColumnKind::Text;
    }
}

// The caption of the page the grid stands on, for the title and the file name.
QString pageCaption(const QWidget* grid) {
    // QTabWidget keeps its pages in an inner stacked widget, so a page's grandparent is the tab
    // widget. Climbing from the grid stops at the innermost tab page; indexOf gives -1 for a
    // widget that is no page, and the climb goes on.
    for (const QWidget* w = grid; w; w = w->parentWidget()) {
        const QWidget* stack = w->parentWidget();
        if (auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr)
            if (const int i = tabs->indexOf(w); i >= 0)
                return tabs->tabText(i).trimmed();
    }
    return u"Список"_qs;
}

}  // namespace

Report GridReport(const DbGrid& grid, const QString& title) {
    Report r;
    r.title = title;
    r.sheetName = title;
    r.organisation = curOrg ? curOrg->name : QString();
    r.made = QDate::currentDate();
    Query* q = grid.query();
    if (q)
        q->fetchAll();  // every row of the list, also those still being read
    // Read after fetchAll, as the count grows while rows arrive; a grid without a query gives the
    // columns and no rows.
    const int rows = q ? q->recordCount() : 0;
    QList<QString> fields;
    for (const GridColumn& c : grid.gridColumns()) {
        if (c.hidden)
            continue;
        fields.append(c.field);
        // The first value that is not NULL decides the kind: NULL, NULL, 7 makes an Integer
        // column. A column with no value at all stays Text.
        ColumnKind kind = ColumnKind::Text;
        for (int row = 0; row < rows; ++row) {
            const QVariant v = grid.rawValue(row, c.field);
            if (v.isValid() && !v.isNull()) {
                kind = kindOf(v);
                break;
            }
        }
        r.columns.append({c.title.isEmpty() ? c.field : c.title, kind});
    }
    r.rows.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        QList<QVariant> values;
        values.reserve(fields.size());
        // fields and r.columns were filled together, so index c means the same column in both.
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = grid.rawValue(row, fields.at(c));
            if (!v.isValid() || v.isNull())
                values.append(QVariant());
            else if (r.columns.at(c).kind == ColumnKind::Text)
                values.append(displayTextOf(v));
            else if (r.columns.at(c).kind == ColumnKind::Integer)
                values.append(v.toLongLong());
            else
                values.append(v.toDate());
        }
        r.addRow(std::move(values));
    }
    return r;
}

void FillGridMenu(QMenu& menu, DbGrid& grid) {
    // What the page adds for its rows comes first.
    for (QAction* a : grid.actions()) {
        // Set anew each time the menu is built, on the page's own action: without a query, or with
        // the query at its end, there is no row to act on.
        a->setEnabled(grid.query() && !grid.query()->eof());
        menu.addAction(a);
    }
    if (!grid.actions().isEmpty())
        menu.addSeparator();
    QAction* exportAction = menu.addAction(u"Экспорт…"_qs);
    exportAction->setObjectName(u"actExport"_qs);
    exportAction->setEnabled(grid.query() != nullptr);
    QObject::connect(exportAction, &QAction::triggered, &grid, [&grid] { ExportGrid(grid); });
    QAction* printAction = menu.addAction(u"Печать…"_qs);
    printAction->setObjectName(u"actPrint"_qs);
    printAction->setEnabled(grid.query() != nullptr);
    QObject::connect(printAction, &QAction::triggered, &grid, [&grid] { PrintGrid(grid); });
}

void AddExportMenu(DbGrid& grid) {
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&grid, &QWidget::customContextMenuRequested, &grid, [&grid](const QPoint& at) {
        // The menu lives on the stack while exec blocks, and owns the two entries made for it. The
        // position arrives in viewport coordinates, hence the mapping through the viewport and not
        // the grid, whose header would shift it.
        QMenu menu(&grid);
        FillGridMenu(menu, grid);
        menu.exec(grid.viewport()->mapToGlobal(at));
    });
}

bool ExportGrid(DbGrid& grid) {
    const QString title = pageCaption(&grid);
    return ExportWithDialog(&grid, GridReport(grid, title), title);
}

void PrintGrid(DbGrid& grid) {
    PrintWithPreview(&grid, GridReport(grid, pageCaption(&grid)));
}

}  // namespace korvel
