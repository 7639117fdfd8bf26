// How a grid lays out its columns: as designed, as the user left them (kept per user and
// grid), and filling the room the others leave; and the header's menu of them.
#include "pages/grid/db_grid.h"

#include "pages/grid/grid_model.h"
#include "pages/ui_state.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QScopedValueRollback>

namespace korvel {

QString DbGrid::stateKey() const {
    // The column set is part of the key: a grid whose columns changed starts afresh.
    QStringList fields;
    for (const GridColumn& c : gridColumns())
        fields << c.field;
    return u"grids/"_qs + objectName() + u'/' + QString::number(qHash(fields.join(u','), 0), 16);
}

// A reset of the model (every re-query) forgets the header's arrangement, so the one the
// user left is put back each time.
void DbGrid::applyColumnLayout() {
    if (!model_)
        return;
    const QScopedValueRollback guard(applying_, true);
    applyDesignedColumns();
    if (!columnState_.isEmpty() && !horizontalHeader()->restoreState(columnState_))
        columnState_.clear();
    fillRoom();
}

void DbGrid::updateGeometries() {
    QTableView::updateGeometries();
    fillRoom();
}

void DbGrid::fillRoom() {
    if (!model_ || filling_ || !columnState_.isEmpty())
        return;
    const QList<GridColumn>& columns = model_->columns();
    int fill = -1;
    int others = 0;
    for (qsizetype i = 0; i < columns.size() && i < designedWidths_.size(); ++i) {
        const int c = int(i);
        if (isColumnHidden(c))
            continue;
        if (fill < 0 && columns[i].fills)
            fill = c;
        else
            others += columnWidth(c);
    }
    if (fill < 0)
        return;
    const int width = qMax(designedWidths_[fill], viewport()->width() - others);
    if (width == columnWidth(fill))
        return;
    const QScopedValueRollback guard(filling_, true);
    const QScopedValueRollback quiet(applying_, true);  // not the user's choice
    setColumnWidth(fill, width);
}

void DbGrid::applyDesignedColumns() {
    const QList<GridColumn>& columns = model_->columns();
    QHeaderView* h = horizontalHeader();
    for (int logical = 0; logical < h->count(); ++logical)  // back to the designed order
        if (h->visualIndex(logical) != logical)
            h->moveSection(h->visualIndex(logical), logical);
    const QFontMetrics titles(h->font());
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 12;
    designedWidths_.clear();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int c = int(i);
        const GridColumn& col = columns[i];
        setColumnHidden(c, col.hidden);
        int width = col.width > 0 ? col.width : h->defaultSectionSize();
        if (!col.sample.isEmpty()) {
            // Key data is shown whole.
            QFont bold = font();
            bold.setBold(true);  // the selected row is drawn bold
            width = qMax(width, QFontMetrics(bold).horizontalAdvance(col.sample) + margin);
        }
        // So is every title: the designed width was made for a smaller font.
        if (!col.title.isEmpty())
            width = qMax(
                width, titles.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) +
                           margin + 8);
        setColumnWidth(c, width);
        designedWidths_.append(width);
    }
}

void DbGrid::keepColumns() {
    if (applying_ || !model_)
        return;
    columnState_ = horizontalHeader()->saveState();
    UiState::setValue(stateKey(), columnState_);
}

void DbGrid::resetColumns() {
    if (!model_)
        return;
    columnState_.clear();
    UiState::setValue(stateKey(), QByteArray());
    {
        const QScopedValueRollback guard(applying_, true);
        applyDesignedColumns();
    }
    fillRoom();
}

QMenu* DbGrid::columnMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(u"columnMenu"_qs);
    if (!model_)
        return menu;
    const QList<GridColumn>& columns = model_->columns();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const GridColumn& col = columns[i];
        if (col.hidden && !col.optional)
            continue;  // present for the page's reading only
        const int c = int(i);
        QAction* a = menu->addAction(model_->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!isColumnHidden(c));
        a->setData(col.field);
        connect(a, &QAction::toggled, this, [this, c](bool shown) {
            setColumnHidden(c, !shown);
            if (shown && columnWidth(c) < 20)
                setColumnWidth(c, horizontalHeader()->defaultSectionSize());
            keepColumns();
        });
    }
    menu->addSeparator();
    QAction* fit = menu->addAction(u"Подогнать ширину столбцов"_qs);
    connect(fit, &QAction::triggered, this, [this] {
        resizeColumnsToContents();
        keepColumns();
    });
    QAction* reset = menu->addAction(u"Вернуть столбцы как было"_qs);
    connect(reset, &QAction::triggered, this, [this] { resetColumns(); });
    return menu;
}

}  // namespace korvel
