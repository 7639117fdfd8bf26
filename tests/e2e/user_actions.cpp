/*
 * Drives the widgets of the program through real input events, so a test takes the path a user's
 * action takes. The free functions work on one widget or data grid: they find a row by a field's
 * value, bring it into view and click it, or read a colour off a rendered image. ExecutionPageUser
 * builds on them for the execution page, turning an event type into its tab and grid. The checks
 * are QTest macros, which on failure leave only the function they stand in, so a test that calls a
 * helper goes on after it.
 */
#include "e2e/user_actions.h"

#include "pages/grid/db_grid.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/orgipra_page.h"
#include "records/event_types.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace korvel::test {

namespace {

// The lowest column that is not hidden. Clicks and colour samples need it because a hidden column
// has no rectangle to aim at.
int firstShownColumn(const DbGrid* grid) {
    int column = 0;
    while (grid->isColumnHidden(column))
        ++column;
    return column;
}

}  // namespace

// The key code is 0 and the character travels as the event's text, so Cyrillic needs no key of its
// own. sendEvent delivers at once: each character is handled before the next is sent.
void typeInto(QWidget* w, const QString& text) {
    w->setFocus();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

void click(QAbstractButton* b) {
    QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice, so the signal
// is emitted by hand for the slots that listen to it.
void pick(QComboBox* combo, const QString& text) {
    const int item = combo->findText(text);
    QVERIFY2(item >= 0, qPrintable(u"no item "_qs + text));
    combo->setCurrentIndex(item);
    emit combo->activated(item);
}

// The first match wins, and -1 means none. Only the grid's side is trimmed: a stored "ab  " is
// found by "ab", but a sought "ab " matches nothing.
int rowOf(const DbGrid* grid, const QString& field, const QVariant& value) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->rawValue(r, field).toString().trimmed() == value.toString())
            return r;
    return -1;
}

void clickRow(DbGrid* grid, const QString& field, const QVariant& value) {
    const int row = rowOf(grid, field, value);
    QVERIFY2(row >= 0, qPrintable(u"no row with %1 = %2"_qs.arg(field, value.toString())));
    // The rectangle is in viewport coordinates, so it is asked for after scrollTo; taken earlier,
    // it could lie outside the visible part.
    const QModelIndex index = grid->model()->index(row, firstShownColumn(grid));
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

void ctrlClickRow(DbGrid* grid, const QString& field, const QVariant& value) {
    const int row = rowOf(grid, field, value);
    QVERIFY2(row >= 0, qPrintable(u"no row with %1 = %2"_qs.arg(field, value.toString())));
    const QModelIndex index = grid->model()->index(row, firstShownColumn(grid));
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      grid->visualRect(index).center());
}

// Clears the selection first, since its highlight would cover the row's own colour, and leaves it
// cleared. The sample is taken 2 pixels in from the bottom right corner, away from left-aligned
// text: a cell whose right edge is 99 is read at 97.
QColor rowColour(DbGrid* grid, int row) {
    grid->selectionModel()->clear();
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row, firstShownColumn(grid)));
    return image.pixelColor(cell.right() - 2, cell.bottom() - 2);
}

EventEditor& ExecutionPageUser::editor() {
    return *page_.pEvnt;
}

void ExecutionPageUser::clickEventCell(int type, int row) {
    // The tab comes to the front before the click, so that the grid is laid out and visible when
    // its cell rectangle is computed.
    page_.pcEvnts->setCurrentIndex(PageOfType(type));
    EventGrid& g = *page_.gridOfType(type);
    QVERIFY2(row >= 0 && row < g.rowCount(), "no such row in the grid");
    const QModelIndex index = g.model()->index(row, kColName);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(index).center());
    QVERIFY(editor().isOpen());
}

void ExecutionPageUser::clickAddRow(int type) {
    const EventGrid& g = *page_.gridOfType(type);
    for (int r = 0; r < g.rowCount(); ++r)
        if (IsAddEventRow(g.rowAt(r)))
            return clickEventCell(type, r);
    QFAIL("no add row");
}

int ExecutionPageUser::eventRow(int type, int eventId) {
    const EventGrid& g = *page_.gridOfType(type);
    for (int r = 0; r < g.rowCount(); ++r)
        if (g.cellText(r, kColId) == QString::number(eventId))
            return r;
    return -1;
}

// Finds the item by its code: the place of `subtype` in SubtypeIds is used as the combo's index,
// so the two lists must stay in the same order.
void ExecutionPageUser::pickSubtype(int type, int subtype) {
    const int p = PageOfType(type);
    page_.pcEvnts->setCurrentIndex(p);
    QComboBox* combo = page_.eventTabs[size_t(p)]->cbSubType;
    const int item = int(page_.SubtypeIds[size_t(p)].indexOf(subtype));
    QVERIFY2(item >= 0, "no such subtype");
    combo->setCurrentIndex(item);
    emit combo->activated(item);
}

void typeDateInto(DateEdit* edit, const QDate& date) {
    QLineEdit* line = edit->lineEdit();
    line->setFocus();
    QTest::keyClick(line, Qt::Key_Home);
    // Only digits are typed, from the start of the field: 1 March 2017 goes in as 01032017 and
    // must read back as 01.03.2017.
    QTest::keyClicks(line, date.toString(u"ddMMyyyy"_qs));
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(edit->text(), date.toString(u"dd.MM.yyyy"_qs));
}

void ExecutionPageUser::typeDate(const QDate& date) {
    typeDateInto(editor().dtEvExDate, date);
}

// An event that is not in the grid gives an invalid QColor, which equals no real colour.
QColor ExecutionPageUser::eventColour(int type, int eventId) {
    EventGrid& g = *page_.gridOfType(type);
    const int row = eventRow(type, eventId);
    if (row < 0)
        return {};
    g.setCurrentCell(-1, -1);
    const QImage image = g.viewport()->grab().toImage();
    const QRect cell = g.visualRect(g.model()->index(row, kColExecutor));
    return image.pixelColor(cell.right() - 2, cell.bottom() - 2);
}

QColor ExecutionPageUser::caseColour(int prgId) {
    DbGrid* list = page_.dbgOrgIpra;
    return rowColour(list, rowOf(list, u"id"_qs, prgId));
}

}  // namespace korvel::test
