/*
 * Drives the executors tab of the main window with simulated clicks and keys against a seeded
 * database, then checks the grid, the edit panel, the stored rows, the dialogs shown and the
 * global lists ExecutorNames and ExecutorIds. init() writes the same six organisations before each
 * test; most tests then call open() with an access level to build the window, and cleanup()
 * destroys it and checks that questions and queued answers balanced out. The data module outlives
 * the single tests, so init() also puts its query text back. An answer has to be queued before the
 * click that raises the question.
 */
#include "app/main_window.h"
#include "data/dm.h"
#include "harness/no_shell.h"
#include "harness/test_database.h"
#include "pages/executors/executor_list.h"
#include "pages/executors/executors_page.h"
#include "pages/executors/tag_panel.h"
#include "pages/grid/db_grid.h"
#include "platform/dialogs.h"
#include "records/org.h"
#include "support/layout_checks.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// By name: А(2) Б(4) В(6) Г(1) Д(3) Е(5); by id: Г А Д Б Е В.
const QStringList kByName = {u"А"_qs, u"Б"_qs, u"В"_qs, u"Г"_qs, u"Д"_qs, u"Е"_qs};
// Entry r is the id expected in grid row r while the list is ordered by name: id 6 is row 2, id 1
// is row 3. It has to match the rows inserted in init().
const QList<int> kIdsByName = {2, 4, 6, 1, 3, 5};
// open() signs in as this organisation, so its deletion is refused although no seeded row refers
// to it.
constexpr int kSignedIn = 3;
// init() puts this id into k_evdt.exid, which is enough to block its deletion.
constexpr int kExecutorOfEvent = 4;
// init() puts this id into k_ipra_mo.resp_mo_id, the second relation that blocks a deletion.
constexpr int kResponsible = 5;
// No seeded row refers to this id, so it can be deleted until a test adds a login or sender names
// that point at it.
constexpr int kFree = 6;

// Makes an SQL literal by doubling each apostrophe and adding one at both ends: a'b becomes
// 'a''b'. It is needed where typed text is pasted into a checking query.
QString quoted(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', u"''"_qs) + u'\'';
}

using korvel::test::NoShell;

}  // namespace

// The members have three lifetimes: db_ and dm_ last for the whole run, script_ for one test, and
// w_ from open() to cleanup(). The helpers below go through p_ or dm_, so those that touch the
// page may be used only after open().
class TestExecutorsPage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Built from the settings of db_, so it is created after db_ and released before it.
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<DialogScript> script_;
    std::unique_ptr<TfMain> w_;
    // Borrowed from the window, which is destroyed in cleanup(); usable only between open() and
    // the end of the test.
    ExecutorsPage* p_ = nullptr;

    // Signs in with the given access level, shows the main window and switches to the executors
    // tab. The organisation is called Дельта while row 3 is called Д, so the refusal to delete the
    // signed-in organisation cannot rest on equal names.
    void open(int lvl) {
        auto org = std::make_unique<TOrg>();
        org->id = kSignedIn;
        org->name = u"Дельта"_qs;
        org->lvl = quint8(lvl);
        // Set before the window is built, so that window and page find the signed-in organisation
        // and its level from the start.
        curOrg = std::move(org);
        w_ = std::make_unique<TfMain>();
        w_->resize(1400, 900);
        w_->show();
        // Clicks are aimed at on-screen positions, so the window has to be exposed before a test
        // sends one.
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
        p_ = w_->tsExecutors;
        // Switching to the tab is what opens the query: after show() alone it is still closed, as
        // showBuildsTheExecutorListAndCloseReleasesIt checks.
        w_->pcMain->setCurrentWidget(p_);
        QCOMPARE(w_->pcMain->currentWidget(), p_);
    }
    Query& execs() { return dm_->adoqExecs; }
    // Scans the grid from the top and compares raw id values, so it works under either sort order.
    // It returns -1 for an id that is not listed; callers pass ids that init() has inserted.
    int rowOfId(int id) {
        for (int r = 0; r < execs().recordCount(); ++r)
            if (p_->dbgExecs->rawValue(r, u"id"_qs).toInt() == id)
                return r;
        return -1;
    }
    // Centre of the name cell in viewport coordinates, which is what the mouse helpers need
    // because an item view takes its mouse events through the viewport.
    QPoint centre(int row) {
        return p_->dbgExecs->visualRect(p_->dbgExecs->model()->index(row, 1)).center();
    }
    void clickRow(int row) {
        QTest::mouseClick(p_->dbgExecs->viewport(), Qt::LeftButton, {}, centre(row));
    }
    // A double click reaches a widget as a click followed by the double-click event. The click
    // makes the row current, and the double click loads it into the panel; clickRow() alone leaves
    // the panel untouched.
    void doubleClickRow(int row) {
        clickRow(row);
        QTest::mouseDClick(p_->dbgExecs->viewport(), Qt::LeftButton, {}, centre(row));
    }
    // Looks the column up by field name, so the caller does not depend on column positions. Five
    // pixels in from the left edge lands inside the title and not on the border between two
    // titles, where a press would start resizing.
    void clickTitle(const QString& field) {
        QHeaderView* h = p_->dbgExecs->horizontalHeader();
        const int c = p_->dbgExecs->columnOf(field);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
    }
    // As the user scrolls the panel until the whole control shows.
    static void scrollTo(QScrollArea* area, QWidget* control) {
        // The margins passed to ensureVisible are half the control's size plus one, counted from
        // its centre. A control 200 wide at x=100 has its centre at 199 and a margin of 101, so
        // the range 98 to 300 is brought into view, which covers it fully.
        const QRect r = korvel::test::rectIn(control, area->widget());
        area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1, r.height() / 2 + 1);
    }
    // Reads the query's current record and not the grid's selection, so comparing it with the
    // grid's current row shows whether the two agree.
    int currentId() { return execs().field(u"id"_qs).asInteger(); }
    // Setting the texts from code emits the same change signals as typing, so the caption and the
    // state of the save button follow at once.
    void fill(const QString& name, const QString& shname, const QString& inn, const QString& ogrn) {
        p_->mExFName->setPlainText(name);
        p_->mExShName->setPlainText(shname);
        p_->eExInn->setText(inn);
        p_->eExOgrn->setText(ogrn);
    }
    // Returns the texts in the order in which fill() takes them.
    QStringList panel() {
        return {p_->mExFName->toPlainText(), p_->mExShName->toPlainText(), p_->eExInn->text(),
                p_->eExOgrn->text()};
    }
    // The state in which a save would add a row: Tag is 0 instead of a row's id, the four texts
    // are empty, and the caption carries no suffix. The button is disabled because an empty panel
    // cannot be saved.
    void verifyAddingMode() {
        QCOMPARE(p_->pExec->Tag, 0);
        QCOMPARE(panel(), QStringList(4));
        QCOMPARE(p_->bExSave->text(), u"Сохранить"_qs);
        QVERIFY(!p_->bExSave->isEnabled());
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void init() {
        // Logins are kept and only lose their mo_id, which has to happen before rhb_exc is
        // emptied: the database refuses to delete an organisation that a login points at.
        db_->exec(
            u"delete from k_evdt; delete from k_ipra_mo; delete from k_mo_names; "
            "delete from prg; update k_login set mo_id=null; delete from rhb_exc"_qs);
        // The surplus blanks in 'В ', '  г ' and ' 666 ' are deliberate: tests check that the
        // panel and ExecutorNames show trimmed text while the stored value keeps its blanks.
        db_->exec(
            u"insert into rhb_exc (id, name, scode, inn, ogrn) values "
            "(1, 'Г', '  г ', '111', '1001'), (2, 'А', 'а', '222', '2002'), "
            "(3, 'Д', 'д', '333', '3003'), (4, 'Б', 'б', '444', '4004'), "
            "(5, 'Е', 'е', '555', '5005'), (6, 'В ', 'в', ' 666 ', '6006')"_qs);
        // The first row a test adds gets id 100, the value that the save and sort tests look for.
        db_->exec(u"alter table rhb_exc alter column id restart with 100"_qs);
        db_->exec(u"insert into prg (id, mseid) values (1, 'p1'), (2, 'p2')"_qs);
        db_->exec(u"insert into k_evdt (prgid, typeid, exid, state) values (1, 2, 4, 0)"_qs);
        db_->exec(
            u"insert into k_ipra_mo (prgid, send_mo, resp_mo, resp_mo_id) values "
            "(2, 'x', 'Е', 5)"_qs);
        // The query belongs to dm_ and survives from test to test. Without this, the "order by id"
        // left by a title click would carry over and the rows would no longer match kIdsByName.
        execs().close();
        execs().setSql(u"select * from RHB_EXC order by name;"_qs);
        script_ = std::make_unique<DialogScript>();
    }
    // The window goes first, so that a dialog raised while it closes still reaches the script. The
    // two zeros then require that no question went without an answer and no queued answer was left
    // over, which would mean that an expected question never came.
    void cleanup() {
        w_.reset();
        QCOMPARE(script_->unanswered(), 0);
        QCOMPARE(script_->pendingAnswers(), 0);
        script_.reset();
    }
    void cleanupTestCase() {
        // The data module was connected with the settings of db_, so it is released before the
        // database.
        dm_.reset();
        db_.reset();
    }

    // Uses a window of its own and never selects the tab, which separates what showing the main
    // window does from what the tab does.
    void showBuildsTheExecutorListAndCloseReleasesIt() {
        curOrg = std::make_unique<TOrg>();
        TfMain w;
        w.show();
        QCOMPARE(ExecutorNames, (QStringList{u"а"_qs, u"б"_qs, u"в"_qs, u"г"_qs, u"д"_qs,
                                             u"е"_qs}));  // scode, trimmed
        // The two lists run in parallel: entry i of both describes the same organisation, here in
        // name order.
        QCOMPARE(ExecutorIds, kIdsByName);
        QVERIFY(!execs().isOpen());  // opened again by the tab itself
        w.close();
        QVERIFY(ExecutorNames.isEmpty());
        QVERIFY(ExecutorIds.isEmpty());
    }

    // The levels lie on both sides of the limit: 0 and 5 may only look, 8 and 10 may edit.
    void tabShowsTheListWithAnEmptyPanel_data() {
        QTest::addColumn<int>("lvl");
        QTest::addColumn<bool>("editable");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("5") << 5 << false;
        QTest::newRow("8") << 8 << true;
        QTest::newRow("10") << 10 << true;
    }
    void tabShowsTheListWithAnEmptyPanel() {
        QFETCH(int, lvl);
        QFETCH(bool, editable);
        open(lvl);
        QVERIFY(execs().isOpen());
        QAbstractItemModel* m = p_->dbgExecs->model();
        QCOMPARE(m->rowCount(), 6);
        const QStringList titles = {u"№"_qs,   u"Наименование"_qs, u"Сокр. наименование"_qs,
                                    u"ИНН"_qs, u"ОГРН"_qs,         u"udt"_qs};
        // The sixth title is the bare field name, and its column is hidden; the model still
        // reports a title for it.
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QVERIFY(p_->dbgExecs->isColumnHidden(5));
        QCOMPARE(m->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignHCenter | Qt::AlignVCenter);
        for (int r = 0; r < 6; ++r)
            QCOMPARE(m->index(r, 0).data().toInt(), kIdsByName[r]);
        QVERIFY(p_->dbgExecs->editTriggers() == QAbstractItemView::NoEditTriggers);
        verifyAddingMode();
        QCOMPARE(p_->pExec->isEnabled(), editable);
        QCOMPARE(p_->bExDel->isEnabled(), editable);
        // Cancel has to be enabled only for those who may edit; at the lower levels its state is
        // left open.
        QVERIFY(p_->bExCancel->isEnabled() || !editable);
        QCOMPARE(p_->Label6->text(), u"Организации исполнители мероприятий"_qs);
        QVERIFY(script_->shown().isEmpty());
    }

    void belowLevel8TheRowIsOnlyShown_data() {
        QTest::addColumn<int>("lvl");
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
    }
    void belowLevel8TheRowIsOnlyShown() {
        QFETCH(int, lvl);
        open(lvl);
        // Row 2 holds 'В ' and ' 666 ', so the expected panel texts also show that loading trims
        // them.
        doubleClickRow(2);  // "В ", id 6
        QCOMPARE(panel(), (QStringList{u"В"_qs, u"в"_qs, u"666"_qs, u"6006"_qs}));
        QCOMPARE(p_->pExec->Tag, kFree);
        QVERIFY(!p_->pExec->isEnabled());
        QVERIFY(!p_->bExSave->isEnabled());
        QVERIFY(!p_->bExDel->isEnabled());
        QVERIFY(!p_->mExFName->isEnabled());
        // The handlers refuse on their own, whatever reaches them.
        p_->bExSaveClick();
        p_->bExDelClick();
        QVERIFY(script_->shown().isEmpty());
        QCOMPARE(db_->count(u"rhb_exc"_qs), 6);
        // The trailing blank is still there, so showing the trimmed name did not write it back.
        QCOMPARE(db_->scalar(u"select name from rhb_exc where id=6"_qs).toString(), u"В "_qs);
    }

    // Follows the caption through its three forms: plain for an empty panel, "(добавить)" as soon
    // as one text is typed, "(обновить)" once a row is loaded. Caption and enabled state are
    // separate: after the first letter the caption has changed, but the button waits for the other
    // three texts.
    void captionFollowsTheMode() {
        open(10);
        QTest::keyClicks(p_->mExFName, u"N"_qs);
        QCOMPARE(p_->bExSave->text(), u"Сохранить(добавить)"_qs);
        QVERIFY(!p_->bExSave->isEnabled());
        QTest::keyClicks(p_->mExShName, u"n"_qs);
        QTest::keyClicks(p_->eExInn, u"1"_qs);
        QTest::keyClicks(p_->eExOgrn, u"2"_qs);
        QVERIFY(p_->bExSave->isEnabled());
        // Loading a row replaces the four half-typed texts without a question, and Tag takes the
        // id of the row.
        doubleClickRow(1);  // Б, id 4
        QCOMPARE(p_->pExec->Tag, kExecutorOfEvent);
        QCOMPARE(p_->bExSave->text(), u"Сохранить(обновить)"_qs);
        QVERIFY(p_->bExSave->isEnabled());
        QVERIFY(p_->pExec->isEnabled());
        QTest::mouseClick(p_->bExCancel, Qt::LeftButton);
        verifyAddingMode();
        QVERIFY(p_->dbgExecs->isEnabled());
    }

    // A text counts as filled when it is not empty, without trimming, so a single blank or a line
    // break is enough.
    void saveNeedsFourTexts_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("enabled");
        const QString x = u"x"_qs, blank = u" "_qs;
        QTest::newRow("all") << QStringList{x, x, x, x} << true;
        QTest::newRow("blanks count") << QStringList{blank, blank, blank, blank} << true;
        QTest::newRow("line break counts") << QStringList{u"\n"_qs, x, x, x} << true;
        QTest::newRow("no name") << QStringList{{}, x, x, x} << false;
        QTest::newRow("no short name") << QStringList{x, {}, x, x} << false;
        QTest::newRow("no inn") << QStringList{x, x, {}, x} << false;
        QTest::newRow("no ogrn") << QStringList{x, x, x, {}} << false;
    }
    void saveNeedsFourTexts() {
        QFETCH(QStringList, texts);
        QFETCH(bool, enabled);
        open(8);
        fill(texts[0], texts[1], texts[2], texts[3]);
        QCOMPARE(p_->bExSave->isEnabled(), enabled);
        if (enabled) {
            // Queued first because the question comes up while the click is still being handled.
            script_->answerYes();
            QTest::mouseClick(p_->bExSave, Qt::LeftButton);
            // Compares all four columns with the untrimmed input: a single blank has to be stored
            // as a blank. No seeded row has these values, so the one match is the new row.
            QCOMPARE(db_->scalar(u"select count(*) from rhb_exc where name=%1 and scode=%2 and "
                                 "inn=%3 and ogrn=%4"_qs.arg(quoted(texts[0]), quoted(texts[1]),
                                                             quoted(texts[2]), quoted(texts[3])))
                         .toInt(),
                     1);
        } else {
            p_->bExSaveClick();  // even called directly it writes nothing
            QVERIFY(script_->shown().isEmpty());
            QCOMPARE(db_->count(u"rhb_exc"_qs), 6);
        }
    }

    // Adding and updating have to end the same way: the list is read again, the row that was
    // current before is current once more, and the panel is empty.
    void saveReturnsToTheRowCurrentBefore_data() {
        QTest::addColumn<bool>("update");
        QTest::newRow("add") << false;
        QTest::newRow("update") << true;
    }
    void saveReturnsToTheRowCurrentBefore() {
        QFETCH(bool, update);
        open(10);
        if (update)
            doubleClickRow(5);  // Е, id 5; renamed below so that it sorts first
        // This moves the query to id 1 but leaves id 5 in the panel. The save therefore has to go
        // by the panel's Tag and not by the current row, otherwise Г would be overwritten.
        clickRow(3);            // Г, id 1
        QCOMPARE(currentId(), 1);
        fill(u" Аа \nвторая строка"_qs, u" аа "_qs, u"7"_qs, u"8"_qs);
        script_->answerYes();
        QTest::mouseClick(p_->bExSave, Qt::LeftButton);
        QCOMPARE(script_->texts(DialogScript::Kind::Question),
                 QStringList{u"Сохранить запись?"_qs});
        QCOMPARE(currentId(), 1);
        // Г was in row 3 and is in row 4 in both cases: a new row now sorts before it, or Е has
        // moved from behind it to the front.
        QCOMPARE(p_->dbgExecs->currentIndex().row(), 4);  // one more row sorts before it
        QCOMPARE(p_->dbgExecs->selectionModel()->selectedRows().first().row(), 4);
        QVERIFY(p_->dbgExecs->hasFocus());
        verifyAddingMode();
        const QString where = update ? u"id=5"_qs : u"id=100"_qs;
        QCOMPARE(db_->scalar(u"select name from rhb_exc where "_qs + where).toString(),
                 u" Аа \nвторая строка"_qs);  // as typed
        QCOMPARE(db_->scalar(u"select scode from rhb_exc where "_qs + where).toString(),
                 u" аа "_qs);
        QCOMPARE(db_->count(u"rhb_exc"_qs), update ? 6 : 7);
        // The list entry is trimmed, while the stored short name keeps its blanks.
        QCOMPARE(ExecutorNames.first(), u"аа"_qs);
        QCOMPARE(ExecutorIds.first(), update ? 5 : 100);
        QCOMPARE(ExecutorIds.size(), update ? 6 : 7);
    }

    // After a No the panel keeps the edited text, the id and the update caption, so the user can
    // go on editing or save again.
    void saveAnsweredNoChangesNothing() {
        open(10);
        doubleClickRow(0);
        p_->mExFName->setPlainText(u"Другое"_qs);
        script_->answerNo();
        QTest::mouseClick(p_->bExSave, Qt::LeftButton);
        QCOMPARE(db_->scalar(u"select name from rhb_exc where id=2"_qs).toString(), u"А"_qs);
        QCOMPARE(p_->pExec->Tag, 2);
        QCOMPARE(p_->mExFName->toPlainText(), u"Другое"_qs);
        QCOMPARE(p_->bExSave->text(), u"Сохранить(обновить)"_qs);
    }

    // Each case names the organisation to delete, the extra rows that refer to it and the exact
    // message. The numbers in brackets count the referring rows: one login, two sender names. With
    // both kinds present, one message lists both.
    void deleteIsRefused_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("users");  // rows that name the organisation, written first
        QTest::addColumn<QString>("refusal");
        const QString related = u"Есть связанные данные. Удалить невозможно"_qs;
        const QString login =
            u"insert into k_login (login, passw, mo_id, lvl) values ('ДЕЛЬТА', 'x', %1, 0); "_qs
                .arg(kFree);
        // arg() replaces both occurrences of %1, so the two sender names point at the same
        // organisation.
        const QString names =
            u"insert into k_mo_names (rname, tid, tname) values ('ЦРБ', %1, 'В'), ('ЦРБ 2', "
            "%1, 'В'); "_qs.arg(kFree);
        QTest::newRow("signed-in organisation")
            << kSignedIn << QString() << u"Совпадает с текущей организацией. Удалить невозможно"_qs;
        QTest::newRow("executor of an event") << kExecutorOfEvent << QString() << related;
        QTest::newRow("responsible for an IPRA") << kResponsible << QString() << related;
        QTest::newRow("a login acts for it")
            << kFree << login
            << u"Организацию используют логины пользователей (1). Удалить невозможно"_qs;
        QTest::newRow("sender names matched to it")
            << kFree << names
            << u"Организацию используют сопоставленные названия направивших организаций (2). "
               "Удалить невозможно"_qs;
        QTest::newRow("both")
            << kFree << login + names
            << u"Организацию используют логины пользователей (1), сопоставленные названия "
               "направивших организаций (2). Удалить невозможно"_qs;
    }
    void deleteIsRefused() {
        QFETCH(int, id);
        QFETCH(QString, users);
        QFETCH(QString, refusal);
        if (!users.isEmpty())
            db_->exec(users);
        open(10);
        clickRow(rowOfId(id));
        QTest::mouseClick(p_->bExDel, Qt::LeftButton);
        // Exactly one dialog: the refusal comes instead of the question, not after it.
        QCOMPARE(script_->texts(), QStringList{refusal});
        QCOMPARE(script_->shown().first().kind, DialogScript::Kind::Refusal);
        QCOMPARE(db_->scalar(u"select count(*) from rhb_exc where id=%1"_qs.arg(id)).toInt(), 1);
        QCOMPARE(currentId(), id);
        QVERIFY(!dm_->adoqTmp.isOpen());
        // Pins the text of the relation check where it decides the outcome, for ids 4 and 5. The
        // union collects ids used in either table, and a match on the id blocks the deletion. Line
        // breaks and the blanks before them belong to the comparison.
        if (id != kSignedIn && users.isEmpty())
            QCOMPARE(dm_->adoqTmp.sql(),
                     u"select * from (select distinct exid from k_evdt \n"
                     "where exid>0 and exid is not null union\n"
                     "select distinct resp_mo_id as exid from k_ipra_mo \n"
                     "where resp_mo_id>0 and resp_mo_id is not null\n"
                     ") as tmp where tmp.exid=%1"_qs.arg(id));
        // init() empties k_mo_names but keeps the logins, so this row has to be removed here, or
        // the next insert would add to it.
        db_->exec(u"delete from k_login where login='ДЕЛЬТА'"_qs);
    }

    // The database refuses too: no login is left pointing nowhere, whoever deletes.
    void theDatabaseKeepsTheLoginsOrganisation() {
        // No window is opened: the statements go straight to the database, so the page's own
        // checks play no part.
        db_->exec(
            u"insert into k_login (login, passw, mo_id, lvl) values ('ДЕЛЬТА', 'x', %1, "
            "0)"_qs.arg(kFree));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 db_->exec(u"delete from rhb_exc where id=%1"_qs.arg(kFree)));
        // The login has to keep its organisation; a delete that succeeded by clearing mo_id would
        // leave it without one.
        QCOMPARE(db_->scalar(u"select mo_id from k_login where login='ДЕЛЬТА'"_qs).toInt(), kFree);
        db_->exec(u"delete from k_login where login='ДЕЛЬТА'"_qs);
    }

    // The panel shows one row while another is current, and the deletion takes the current one, id
    // 6. Afterwards the list is read again, grid and query stand on row 0, and the global lists
    // have lost the entry.
    void deleteEndsOnTheFirstRow() {
        open(10);
        doubleClickRow(0);  // the panel shows А
        clickRow(rowOfId(kFree));
        script_->answerYes();
        QTest::mouseClick(p_->bExDel, Qt::LeftButton);
        QCOMPARE(script_->texts(), QStringList{u"Удалить запись?"_qs});
        QCOMPARE(script_->shown().first().kind, DialogScript::Kind::DestructiveQuestion);
        QCOMPARE(db_->scalar(u"select count(*) from rhb_exc where id=6"_qs).toInt(), 0);
        QCOMPARE(p_->dbgExecs->currentIndex().row(), 0);
        QCOMPARE(execs().currentRow(), 0);
        QCOMPARE(p_->dbgExecs->model()->rowCount(), 5);
        QVERIFY(!ExecutorIds.contains(kFree));
        QVERIFY(!ExecutorNames.contains(u"в"_qs));
        QCOMPARE(ExecutorIds.size(), 5);
        // The panel is left as it was.
        QCOMPARE(p_->pExec->Tag, 2);
        QCOMPARE(p_->mExFName->toPlainText(), u"А"_qs);
    }

    void deleteAnsweredNoKeepsTheRow() {
        open(8);
        clickRow(rowOfId(kFree));
        script_->answerNo();
        QTest::mouseClick(p_->bExDel, Qt::LeftButton);
        QCOMPARE(db_->count(u"rhb_exc"_qs), 6);
        QCOMPARE(currentId(), kFree);
    }

    // A title click changes only the order of the grid's query. ExecutorIds keeps its old order
    // until a save rebuilds it, and then it takes over the order the grid has at that moment.
    void numberTitleThenSaveOrdersTheExecutorListById() {
        open(10);
        clickTitle(u"id"_qs);
        QCOMPARE(execs().sql(), u"select * from RHB_EXC order by id;"_qs);
        QCOMPARE(p_->dbgExecs->model()->index(0, 0).data().toInt(), 1);
        QCOMPARE(ExecutorIds, kIdsByName);  // a title click alone rebuilds nothing
        fill(u"Ю"_qs, u"ю"_qs, u"1"_qs, u"2"_qs);
        script_->answerYes();
        QTest::mouseClick(p_->bExSave, Qt::LeftButton);
        // The added row has id 100 and so comes last, after the six seeded ids.
        QCOMPARE(ExecutorIds, (QList<int>{1, 2, 3, 4, 5, 6, 100}));
        QCOMPARE(ExecutorNames.last(), u"ю"_qs);
        clickTitle(u"name"_qs);
        QCOMPARE(execs().sql(), u"select * from RHB_EXC order by name;"_qs);
        QCOMPARE(p_->dbgExecs->model()->index(0, 0).data().toInt(), 2);
    }

    void otherTitlesDoNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("Сокр. наименование") << u"scode"_qs;
        QTest::newRow("ИНН") << u"inn"_qs;
        QTest::newRow("ОГРН") << u"ogrn"_qs;
    }
    void otherTitlesDoNothing() {
        QFETCH(QString, field);
        open(10);
        // Ordering by id first means that a title wrongly falling back to the name order would
        // show in the query text.
        clickTitle(u"id"_qs);
        clickRow(4);
        clickTitle(field);
        QCOMPARE(execs().sql(), u"select * from RHB_EXC order by id;"_qs);
        QCOMPARE(execs().currentRow(), 4);  // not re-read
        QCOMPARE(p_->dbgExecs->currentIndex().row(), 4);
    }

    // F5 and «Обновить» read the list (and the executor list) again and stay on the
    // organisation shown although rows before it came and went.
    void refreshKeepsTheOrganisation_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F5") << true;
        QTest::newRow("Обновить") << false;
    }
    void refreshKeepsTheOrganisation() {
        QFETCH(bool, byKey);
        open(10);
        clickRow(rowOfId(kFree));  // "В ", the third by name
        QCOMPARE(execs().currentRow(), 2);
        // Changes the table behind the page's back. Six rows less one plus two make seven, and В
        // moves from row 2 to row 3, so keeping the row number instead of the id would land on Ба.
        db_->exec(
            u"delete from rhb_exc where id=2; insert into rhb_exc (id, name, scode, "
            "inn, ogrn) values (7, 'Аа', 'аа', '7', '7'), (8, 'Ба', 'ба', '8', '8')"_qs);
        if (byKey)
            QTest::keyClick(p_->dbgExecs, Qt::Key_F5);
        else
            QTest::mouseClick(p_->bExecsRefresh, Qt::LeftButton);
        QCOMPARE(p_->dbgExecs->model()->rowCount(), 7);
        QCOMPARE(currentId(), kFree);
        QCOMPARE(p_->dbgExecs->currentIndex().row(), 3);  // Аа Б Ба В
        // The short name of the inserted row 8 is there and that of the deleted row 2 is gone, so
        // the global list was read again too.
        QVERIFY(ExecutorNames.contains(u"ба"_qs));
        QVERIFY(!ExecutorNames.contains(u"а"_qs));
        QVERIFY(script_->shown().isEmpty());
    }

    // At the window sizes users have, the list takes about two thirds of the width and the
    // edit panel the rest; with a 350-character name, a 12-digit ИНН and a 15-digit ОГРН in
    // the panel nothing is cut or overlaps, and every control of the panel and the delete
    // button can be brought into view and clicked.
    void theListAndTheWholePanelShow_data() {
        // Each window height is 70 pixels less than that of the screen the case is named after:
        // 768 gives 698.
        QTest::addColumn<QSize>("window");
        QTest::newRow("1366x768") << QSize(1366, 698);
        QTest::newRow("1600x900") << QSize(1600, 830);
        QTest::newRow("1920x1080") << QSize(1920, 1010);
        QTest::newRow("1280x720") << QSize(1280, 650);
    }
    void theListAndTheWholePanelShow() {
        QFETCH(QSize, window);
        // One letter plus 349 more makes the 350 characters.
        const QString name = u"В"_qs + QString(349, u'ж');
        db_->exec(
            u"update rhb_exc set name='%1', inn='440123456789', ogrn='1024400123456' "
            "where id=6"_qs.arg(name));
        open(10);
        w_->resize(window);
        // The window system may apply a resize later, so the size is polled and not read once.
        QTRY_COMPARE(w_->size(), window);
        doubleClickRow(rowOfId(kFree));
        QCOMPARE(panel().first(), name);
        // Gives the layout time to settle after the long texts are loaded, before anything is
        // measured.
        QTest::qWait(30);
        const QStringList problems = korvel::test::layoutProblems(w_.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const double share = double(p_->dbgExecs->width()) / p_->width();
        QVERIFY2(share > 0.6 && share < 0.7, qPrintable(QString::number(share)));
        const QRect grid = korvel::test::rectIn(p_->dbgExecs, p_);
        QVERIFY(grid.height() > window.height() / 2);
        auto* area = p_->findChild<QScrollArea*>(u"sbExec"_qs);
        QVERIFY(area);
        for (QWidget* c :
             std::initializer_list<QWidget*>{p_->mExFName, p_->mExShName, p_->eExInn, p_->eExOgrn,
                                             p_->bExSave, p_->bExCancel, p_->bExDel}) {
            scrollTo(area, c);
            QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
            QVERIFY2(korvel::test::rectIn(c, p_).left() > grid.right(),
                     qPrintable(c->objectName()));
            // The visible region equals the full rectangle only when no edge of the control is
            // clipped by the scroll area.
            QVERIFY2(c->visibleRegion().boundingRect() == c->rect(), qPrintable(c->objectName()));
        }
        scrollTo(area, p_->bExCancel);
        // The click has to work after scrolling as well; the emptied panel proves that it reached
        // the button.
        QTest::mouseClick(p_->bExCancel, Qt::LeftButton);
        verifyAddingMode();
    }
};

// Supplies main() with an application object. The moc output is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestExecutorsPage)
#include "test_executors_page.moc"
