/*
 * Builds a test database and drives the execution page on it, from writing rows to clicking
 * widgets and reading pixels back. The constructor sets up the database, the data module on its
 * settings and the starting SQL of the case list. openPage then signs an organisation in and
 * creates the shell and the page, so it has to run before the helpers that touch widgets. Cases
 * and events are written straight to the tables, and an open page shows them after it reads its
 * data again.
 */
#include "pages/orgipra/orgipra_fixture.h"

#include "data/dm.h"
#include "pages/executors/executor_list.h"
#include "pages/grid/db_grid.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/orgipra_page.h"
#include "records/event_types.h"
#include "records/org.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace korvel::test {

// Members are initialised in the order the class declares them: the database first, because dm_
// and rows_ take it, and the case list SQL last, because it is read through the data module.
OrgIpraFixture::OrgIpraFixture()
    : db_(std::make_unique<TestDatabase>()),
      dm_(std::make_unique<Tdm>(db_->settings())),
      rows_(*db_),
      designedCaseList_(dm->adoqOrgIpra.sql()) {
    // Organisations 20 to 40 of their own, so that each test signs in for one that no other
    // test's cases belong to.
    db_->exec(
        u"insert into rhb_exc (id, name, scode, inn, ogrn) select n, 'Организация ' || n, "
        "'Орг ' || n, '44' || n, '11' || n from generate_series(20, 40) n"_qs);
    LoadExecutorList();
}

// Teardown runs from user to used: the page holds the shell by reference, and the data module
// works on the database.
OrgIpraFixture::~OrgIpraFixture() {
    page_.reset();
    shell_.reset();
    dm_.reset();
    db_.reset();
}

// The old page goes first, because it refers to the shell that is replaced further down.
OrgIpraPage& OrgIpraFixture::openPage(int org, int level) {
    page_.reset();
    auto signedIn = std::make_unique<TOrg>();
    signedIn->id = org;
    signedIn->name = u"Организация %1"_qs.arg(org);
    signedIn->lvl = quint8(level);
    curOrg = std::move(signedIn);
    // The level never changes within a run of the program; here the reviewer's text would
    // outlive its page.
    dm->adoqOrgIpra.setSql(designedCaseList_);
    shell_ = std::make_unique<RecordingShell>();
    page_ = std::make_unique<OrgIpraPage>(*shell_);
    page_->resize(1500, 1000);
    // Set-ups run in SetUpStep order, the key order of the shell's map, and before the page is
    // shown.
    shell_->runSetUps();
    page_->show();
    if (!QTest::qWaitForWindowExposed(page_.get()))
        qWarning("the page was not shown");
    page_->tabShown();
    return *page_;
}

EventEditor& OrgIpraFixture::editor() {
    return *page_->pEvnt;
}

int OrgIpraFixture::caseFor(int org, const QStringList& groups, const QString& prgdt) {
    const int id = rows_.plainCase();
    db_->exec(u"update prg set prgdt='%1' where id=%2"_qs.arg(prgdt).arg(id));
    // Both places of %1 take the organisation: for 29 the name becomes "Ответственная 29", which
    // the reviewer's panel shows.
    db_->exec(
        u"update k_ipra_mo set resp_mo_id=%1, resp_mo='Ответственная %1' where prgid=%2"_qs.arg(org)
            .arg(id));
    for (const QString& g : groups) {
        // A group needs all three parts: "2:2020-03-01:2020-12-31" gives type 2 and its two dates.
        // ISO dates hold no colon, so the split is exact.
        const QStringList parts = g.split(u':');
        rows_.group(id, parts[0].toInt(), parts[1], parts[2]);
    }
    return id;
}

int OrgIpraFixture::caseRow(int prgId) {
    const Query& q = dm->adoqOrgIpra;
    const int column = q.columnIndex(u"id"_qs);
    for (int r = 0; r < q.recordCount(); ++r)
        if (q.valueAt(r, column).toInt() == prgId)
            return r;
    return -1;
}

// A failed check leaves this helper but not the calling test, which runs on with the failure
// recorded. Scrolling comes first because visualRect is in viewport coordinates, and a row out of
// view would put the click outside it.
void OrgIpraFixture::clickCase(int prgId) {
    DbGrid* list = page_->dbgOrgIpra;
    const int row = caseRow(prgId);
    QVERIFY2(row >= 0, "the case is not listed");
    const QModelIndex index = list->model()->index(row, list->columnOf(u"prgnum"_qs));
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// An event type is not a tab index: type 2 is on page 0 and type 99 on page 3.
void OrgIpraFixture::openTab(int type) {
    page_->pcEvnts->setCurrentIndex(PageOfType(type));
}

EventGrid& OrgIpraFixture::grid(int type) {
    return *page_->gridOfType(type);
}

int OrgIpraFixture::eventRow(int type, int eventId) {
    const EventGrid& g = grid(type);
    for (int r = 0; r < g.rowCount(); ++r)
        if (g.cellText(r, kColId) == QString::number(eventId))
            return r;
    return -1;
}

int OrgIpraFixture::addRow(int type) {
    const EventGrid& g = grid(type);
    for (int r = 0; r < g.rowCount(); ++r)
        if (IsAddEventRow(g.rowAt(r)))
            return r;
    return -1;
}

// The tab is opened before the click because a grid on a closed tab is hidden. A -1 from eventRow
// or addRow is caught by the row check.
void OrgIpraFixture::clickCell(int type, int row, int column) {
    openTab(type);
    EventGrid& g = grid(type);
    QVERIFY2(row >= 0 && row < g.rowCount(), "no such row in the grid");
    const QModelIndex index = g.model()->index(row, column);
    g.scrollTo(index);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(index).center());
}

// SubtypeIds runs parallel to the combo's items, so the position of the id is the item to pick.
// setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so it is
// emitted by hand.
void OrgIpraFixture::pickSubtype(int type, int subtypeId) {
    openTab(type);
    const int page = PageOfType(type);
    QComboBox* combo = page_->eventTabs[size_t(page)]->cbSubType;
    const int item = int(page_->SubtypeIds[size_t(page)].indexOf(subtypeId));
    QVERIFY2(item >= 0, "no such subtype");
    combo->setCurrentIndex(item);
    emit combo->activated(item);
}

void OrgIpraFixture::pick(QComboBox* combo, const QString& text) {
    const int item = combo->findText(text);
    QVERIFY2(item >= 0, qPrintable(u"no item "_qs + text));
    combo->setCurrentIndex(item);
    emit combo->activated(item);
}

// The character travels as the event's text with key code 0, because QTest::keyClicks goes through
// Latin-1 and would lose Cyrillic letters.
void OrgIpraFixture::typeInto(QWidget* w, const QString& text, bool enter) {
    w->setFocus();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
    if (enter)
        QTest::keyClick(w, Qt::Key_Return);
}

// Home puts the cursor at the start and only digits are typed: 01.06.2020 is sent as 01062020, and
// the field supplies the dots.
void OrgIpraFixture::typeDate(const QString& ddmmyyyy) {
    QLineEdit* line = editor().dtEvExDate->lineEdit();
    line->setFocus();
    QTest::keyClick(line, Qt::Key_Home);
    QString digits = ddmmyyyy;
    QTest::keyClicks(line, digits.remove(u'.'));
    QTest::keyClick(line, Qt::Key_Return);
}

// Samples two pixels in from the bottom right corner, away from the start of the text. The cell
// must already be in view, as nothing is scrolled here.
QColor OrgIpraFixture::gridPixel(int type, int row, int column) {
    EventGrid& g = grid(type);
    const QImage image = g.viewport()->grab().toImage();
    const QRect cell = g.visualRect(g.model()->index(row, column));
    return image.pixelColor(cell.right() - 2, cell.bottom() - 2);
}

QColor OrgIpraFixture::caseListPixel(int row, int column) {
    DbGrid* list = page_->dbgOrgIpra;
    const QImage image = list->viewport()->grab().toImage();
    const QRect cell = list->visualRect(list->model()->index(row, column));
    return image.pixelColor(cell.right() - 2, cell.bottom() - 2);
}

// max over no rows is null, which coalesce turns into -1; for a stored event it is simply its
// state.
int OrgIpraFixture::eventState(int id) {
    return db_->scalar(u"select coalesce(max(state), -1) from k_evdt where id=%1"_qs.arg(id))
        .toInt();
}

// Both arguments go into the SQL as they are, so where must be a complete condition.
int OrgIpraFixture::count(const QString& table, const QString& where) {
    return db_->scalar(u"select count(*) from %1 where %2"_qs.arg(table, where)).toInt();
}

}  // namespace korvel::test
