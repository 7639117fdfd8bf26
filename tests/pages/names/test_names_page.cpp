/*
 * Drives the names page through the real main window against a test database, checking how
 * harvested organisation names are matched to the dictionary, accepted as they are, added as new
 * organisations, or unmatched. init() reseeds the tables before each test, and open() then builds
 * the window, so a test changes its data before open() to have it loaded, or afterwards to play
 * another workstation. Answers to questions are queued in script_ before the click that asks them.
 * Results are read both from the page and from k_mo_names, and cleanup() destroys the window
 * before checking that the script came out even.
 */
#include "app/main_window.h"
#include "data/dm.h"
#include "harness/no_shell.h"
#include "harness/test_database.h"
#include "pages/executors/executor_list.h"
#include "pages/grid/db_grid.h"
#include "pages/grid/db_memo.h"
#include "pages/names/name_as_org_dialog.h"
#include "pages/names/names_page.h"
#include "platform/dialogs.h"
#include "records/org.h"
#include "support/layout_checks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <tuple>

using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// Longer than the 350 characters the page shows and stores, so the cut can be seen.
const QString kLong = QString(u'Я') + QString(399, u'ж');  // 400 characters
const QString kAccept =
    u"Принять наименование как есть? Оно войдёт в справочник под № 0 и ответственной организацией предлагаться не будет."_qs;
const QString kMatch = u"Установить соответствие со справочником?"_qs;

using korvel::test::NoShell;

}  // namespace

// The database and Tdm last for the whole run, while the script and the window are made anew for
// each test. That way neither a selection nor a recorded dialog carries over.
class TestNamesPage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<DialogScript> script_;
    std::unique_ptr<TfMain> w_;
    // Belongs to w_ and is valid only while that window lives; open() sets it again for each new
    // window.
    NamesPage* p_ = nullptr;

    // Sets the current organisation with the given level before the window is built, since the
    // level decides whether the names tab is there. With toTab false the tab is not selected, and
    // the test calls tsNamesShow() itself.
    void open(int lvl = 10, bool toTab = true) {
        auto org = std::make_unique<TOrg>();
        org->id = 1;
        org->lvl = quint8(lvl);
        curOrg = std::move(org);
        w_ = std::make_unique<TfMain>();
        w_->resize(1400, 900);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
        p_ = w_->tsNames;
        if (!toTab)
            return;
        w_->pcMain->setCurrentWidget(p_);
        // Confirms that the switch really took place before a test clicks anything on the page.
        QCOMPARE(w_->pcMain->currentWidget(), p_);
    }
    // Finds a row by its raw field value, or gives -1. The stored value is trimmed because
    // dictionary names come padded with blanks, but the sought value is not, so it must be passed
    // without outer blanks: "Бета" finds the padded name, "Бета " would not. Numbers are compared
    // as text.
    static int rowWhere(DbGrid* g, const QString& field, const QVariant& value) {
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            const QVariant v = g->rawValue(r, field);
            if (v.isValid() && v.toString().trimmed() == value.toString())
                return r;
        }
        return -1;
    }
    // Selects a row as a user would, then checks that the query moved with the grid, because the
    // page's buttons act on the query's current row. A -1 from rowWhere() stops here.
    static void clickRow(DbGrid* g, int row) {
        QVERIFY(row >= 0);
        // A row scrolled out of view has its rectangle outside the viewport, and the click would
        // miss it.
        g->scrollTo(g->model()->index(row, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(row, 1)).center());
        QCOMPARE(g->query()->currentRow(), row);
    }
    // Takes the text as the grid displays it, not the raw field, so filtering and cutting are
    // included.
    QStringList shownNames() {
        QStringList out;
        for (int r = 0; r < p_->dbgRnames->model()->rowCount(); ++r)
            out << p_->dbgRnames->model()->index(r, 1).data().toString();
        return out;
    }
    // Puts the matches of the whole table into one comparable string; the seeded rows give
    // "1:-:-|2:-:-|3:-:-|4:1:Альфа". The dashes are needed because joining with NULL gives NULL,
    // which string_agg skips, so unmatched names would drop out.
    QString snapshot() {
        return db_
            ->scalar(
                u"select string_agg(id || ':' || coalesce(tid::text, '-') || ':' || "
                "coalesce(tname, '-'), '|' order by id) from k_mo_names"_qs)
            .toString();
    }

    // The next NameAsOrgDialog opened is answered by `act` as soon as it shows.
    void answerDialog(std::function<void(NameAsOrgDialog&)> act) {
        // The click that opens the dialog does not return until the dialog closes, so this must be
        // called before it. The timer polls every 10 ms from within the dialog's own event loop.
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, this, [timer, act = std::move(act)] {
            auto* d = qobject_cast<NameAsOrgDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            // Stopped before acting: `act` may keep the event loop busy, and another tick would
            // answer the same dialog twice. The deletion is deferred because this code runs from
            // the timer's own signal.
            timer->deleteLater();
            timer->stop();
            act(*d);
        });
        timer->start();
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void init() {
        // Empties the names and the organisations with what else is listed here. The k_login rows
        // are kept and merely lose their mo_id.
        db_->exec(
            u"delete from k_evdt; delete from k_ipra_mo; delete from k_mo_names; "
            "delete from prg; update k_login set mo_id=null; delete from rhb_exc"_qs);
        // Five organisations, four of which are listed: number 3 contains "пункт" in lower case
        // and is filtered out. Number 5 has the 400-character name. New organisations are expected
        // to get ids above 5.
        db_->exec(
            u"insert into rhb_exc (id, name, scode, inn, ogrn) values "
            "(1, 'Альфа', 'а', '1', '1'), (2, 'Бета', 'б', '2', '2'), "
            "(3, 'Фельдшерско-акушерский пункт', 'ф', '3', '3'), "
            "(4, 'Пункт первой помощи', 'п', '4', '4'), "
            "(5, '%1', 'я', '5', '5')"_qs.arg(kLong));
        // Three names are unmatched and the fourth is matched to organisation 1, so the count
        // starts at 3. Name 2 ends in a blank, to show whether a harvested name is kept exactly.
        db_->exec(
            u"insert into k_mo_names (id, rname, tid, tname) values "
            "(1, 'ГБ №1 г. Кострома', null, null), (2, 'Поликлиника 2 ', null, null), "
            "(3, 'Больница X', null, null), (4, 'Уже сопоставлено', 1, 'Альфа')"_qs);
        script_ = std::make_unique<DialogScript>();
    }
    void cleanup() {
        // The window goes first, while the script is still there to record anything shown on
        // closing. After that no dialog may be without an answer and no queued answer may be left
        // over.
        w_.reset();
        QCOMPARE(script_->unanswered(), 0);
        QCOMPARE(script_->pendingAnswers(), 0);
        script_.reset();
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void tabShowsBothLists() {
        open();
        QCOMPARE(p_->lEmpTnamesCount->text(), u"3"_qs);
        QCOMPARE(p_->lEmpTNames->text(), u"Количество не установленных наименований"_qs);
        QCOMPARE(p_->bSetEvalName->text(), u"Принять как есть"_qs);
        QCOMPARE(p_->bSetTName->text(), u"Установить соответствие"_qs);
        QCOMPARE(p_->lDescDictNames->text(), u"Справочник организаций"_qs);
        QAbstractItemModel* upper = p_->dbgEmpTNames->model();
        QCOMPARE(upper->rowCount(), 3);
        const QStringList titles = {u"№"_qs, u"Наименование из ИПРА"_qs, u"№(справочник)"_qs,
                                    u"Наименование (справочник)"_qs};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(upper->headerData(c, Qt::Horizontal).toString(), titles[c]);
        QAbstractItemModel* dict = p_->dbgRnames->model();
        QCOMPARE(dict->headerData(0, Qt::Horizontal).toString(), u"№"_qs);
        QCOMPARE(dict->headerData(1, Qt::Horizontal).toString(), u"Наименование"_qs);
        // "пункт" (case-sensitive) never shows; "Пункт" does.
        QStringList names = shownNames();
        // Five seeded organisations less the one filtered out. The matched name 4 adds no row, as
        // its entry is organisation 1 itself.
        QCOMPARE(names.size(), 4);
        QVERIFY(!names.contains(u"Фельдшерско-акушерский пункт"_qs));
        QVERIFY(names.contains(u"Пункт первой помощи"_qs));
        QVERIFY(names.contains(u"Альфа"_qs));
        // The memos follow their grids' current rows.
        clickRow(p_->dbgEmpTNames, rowWhere(p_->dbgEmpTNames, u"id"_qs, 2));
        QCOMPARE(p_->dbmRName->toPlainText(), u"Поликлиника 2 "_qs);  // as harvested
        clickRow(p_->dbgRnames, rowWhere(p_->dbgRnames, u"tid"_qs, 2));
        QCOMPARE(p_->dbmTName->toPlainText(), u"Бета"_qs);  // padding trimmed
        QVERIFY(p_->dbmTName->isReadOnly() && p_->dbmRName->isReadOnly());
        // The read-only memo has the tooltip background instead of the usual white of an input
        // field.
        QCOMPARE(p_->dbmTName->palette().color(QPalette::Base),
                 p_->palette().color(QPalette::ToolTipBase));
    }

    // The cut name is what gets stored as well as shown. The link to the organisation does not
    // suffer, because it is held by tid and not by the text.
    void longDictionaryNameIsCutTo350() {
        open();
        const int row = rowWhere(p_->dbgRnames, u"tid"_qs, 5);
        QCOMPARE(p_->dbgRnames->model()->index(row, 1).data().toString(), kLong.left(350));
        clickRow(p_->dbgRnames, row);
        QCOMPARE(p_->dbmTName->toPlainText(), kLong.left(350));
        clickRow(p_->dbgEmpTNames, rowWhere(p_->dbgEmpTNames, u"id"_qs, 3));
        script_->answerYes();
        QTest::mouseClick(p_->bSetTName, Qt::LeftButton);
        QCOMPARE(db_->scalar(u"select tname from k_mo_names where id=3"_qs).toString(),
                 kLong.left(350));
        QCOMPARE(db_->scalar(u"select tid from k_mo_names where id=3"_qs).toInt(), 5);
    }

    // For accepting, tid is -1 and not used, as no dictionary row is chosen. The stored text keeps
    // its final blank when accepted; for a match it is the dictionary's name without its padding.
    void acceptingOrMatchingRemovesTheName_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("tid");  // the dictionary row chosen for a match
        QTest::addColumn<QString>("stored");
        QTest::newRow("accept") << true << 2 << -1 << u"Поликлиника 2 "_qs;
        QTest::newRow("match") << false << 1 << 2 << u"Бета"_qs;
    }
    void acceptingOrMatchingRemovesTheName() {
        QFETCH(bool, accept);
        QFETCH(int, id);
        QFETCH(int, tid);
        QFETCH(QString, stored);
        open();
        // Taken before the change, since accepting must add exactly one dictionary row and
        // matching none.
        const int dictionaryRows = p_->dbgRnames->model()->rowCount();
        clickRow(p_->dbgEmpTNames, rowWhere(p_->dbgEmpTNames, u"id"_qs, id));
        if (!accept)
            clickRow(p_->dbgRnames, rowWhere(p_->dbgRnames, u"tid"_qs, tid));
        script_->answerYes();
        QTest::mouseClick(accept ? p_->bSetEvalName : p_->bSetTName, Qt::LeftButton);
        QCOMPARE(script_->texts(DialogScript::Kind::Question),
                 QStringList{accept ? kAccept : kMatch});
        QVERIFY(script_->texts(DialogScript::Kind::Refusal).isEmpty());
        QCOMPARE(p_->lEmpTnamesCount->text(), u"2"_qs);
        QCOMPARE(p_->dbgEmpTNames->model()->rowCount(), 2);
        QCOMPARE(rowWhere(p_->dbgEmpTNames, u"id"_qs, id), -1);
        // After the reread the list stands on its first row, so there is a current name for the
        // next click.
        QCOMPARE(p_->dbgEmpTNames->query()->currentRow(), 0);
        QVERIFY(p_->bSetEvalName->isEnabled());
        QVERIFY(p_->bSetTName->isEnabled());
        const QString tname =
            db_->scalar(u"select tname from k_mo_names where id=%1"_qs.arg(id)).toString();
        // Accepting stores number 0, which stands for no organisation of the dictionary; matching
        // stores the organisation's id.
        QCOMPARE(db_->scalar(u"select tid from k_mo_names where id=%1"_qs.arg(id)).toInt(),
                 accept ? 0 : tid);
        if (accept) {
            QCOMPARE(tname, stored);  // its own text, unchanged
            // It joins the dictionary list with "№" 0.
            QCOMPARE(p_->dbgRnames->model()->rowCount(), dictionaryRows + 1);
            // Trimmed because rowWhere() trims the cells: searching for the name with its final
            // blank would find nothing.
            const int row = rowWhere(p_->dbgRnames, u"tname"_qs, stored.trimmed());
            QVERIFY(row >= 0);
            QCOMPARE(p_->dbgRnames->model()->index(row, 0).data().toString(), u"0"_qs);
        } else {
            // A match copies the dictionary field with its padding up to 350 characters, whereas
            // an accepted name keeps its own length.
            QCOMPARE(tname.size(), 350);  // as delivered, blank-padded
            QCOMPARE(tname.trimmed(), stored);
            QCOMPARE(p_->dbgRnames->model()->rowCount(), dictionaryRows);
        }
    }

    // First accepts name 3, which puts it into the dictionary list with number 0, then matches
    // name 1 to that entry. Two rows now have tid 0 and the same name, and the list must show them
    // as one.
    void aliasOfAnAcceptedNameAddsNoDictionaryRow() {
        open();
        clickRow(p_->dbgEmpTNames, rowWhere(p_->dbgEmpTNames, u"id"_qs, 3));
        script_->answerYes();
        QTest::mouseClick(p_->bSetEvalName, Qt::LeftButton);
        // Counted after the acceptance, so its additional row is already included.
        const int dictionaryRows = p_->dbgRnames->model()->rowCount();
        clickRow(p_->dbgEmpTNames, rowWhere(p_->dbgEmpTNames, u"id"_qs, 1));
        clickRow(p_->dbgRnames, rowWhere(p_->dbgRnames, u"tname"_qs, u"Больница X"_qs));
        QCOMPARE(p_->dbgRnames->query()->field(u"tid"_qs).asInteger(), 0);
        script_->answerYes();
        QTest::mouseClick(p_->bSetTName, Qt::LeftButton);
        QCOMPARE(db_->scalar(u"select tid from k_mo_names where id=1"_qs).toInt(), 0);
        QCOMPARE(db_->scalar(u"select trim(tname) from k_mo_names where id=1"_qs).toString(),
                 u"Больница X"_qs);
        // Three names to begin with, less the accepted one and the one matched to it.
        QCOMPARE(p_->lEmpTnamesCount->text(), u"1"_qs);
        p_->tsNamesShow();  // re-read both
        QCOMPARE(p_->dbgRnames->model()->rowCount(), dictionaryRows);
    }

    // A name of an organisation the dictionary lacks becomes one, matched to it in the same
    // step, so that it is proposed as responsible; «Добавить» waits for all four texts.
    void aNameBecomesANewOrganisationInOneStep() {
        open();
        const int before = db_->count(u"rhb_exc"_qs);
        clickRow(p_->dbgEmpTNames, rowWhere(p_->dbgEmpTNames, u"id"_qs, 2));
        // The checks in the callback run inside the click below. A failed one leaves just the
        // callback, so this flag tells whether it got as far as pressing the button.
        bool filled = false;
        answerDialog([&](NameAsOrgDialog& d) {
            // Both the label and the proposed full name are trimmed, although the harvested name
            // ends in a blank.
            QCOMPARE(d.lSentName->text(), u"Поликлиника 2"_qs);
            QCOMPARE(d.eOrgFName->text(), u"Поликлиника 2"_qs);
            QVERIFY(!d.bOrgAdd->isEnabled());
            // Inserted rather than typed, because QTest::keyClicks() makes its key events from
            // Latin-1 characters and this text is Cyrillic. The digits below can be typed.
            d.eOrgShName->insert(u"П2"_qs);
            QTest::keyClicks(d.eOrgInn, u"4401000002"_qs);
            // The full name, short name and INN are there, but the OGRN is still missing.
            QVERIFY(!d.bOrgAdd->isEnabled());
            QTest::keyClicks(d.eOrgOgrn, u"1024400000002"_qs);
            QVERIFY(d.bOrgAdd->isEnabled());
            filled = true;
            QTest::mouseClick(d.bOrgAdd, Qt::LeftButton);
        });
        QTest::mouseClick(p_->bAddOrgName, Qt::LeftButton);
        QVERIFY(filled);
        // The dialog itself serves as the confirmation, so no question or message follows.
        QVERIFY(script_->shown().isEmpty());
        QCOMPARE(db_->count(u"rhb_exc"_qs), before + 1);
        // Looks for all four texts in one row. If there is none, the NULL becomes 0 and the check
        // for an id above 5 fails.
        const int org = db_->scalar(
                               u"select id from rhb_exc where scode='П2' and inn='4401000002' "
                               "and ogrn='1024400000002' and name='Поликлиника 2'"_qs)
                            .toInt();
        QVERIFY(org > 5);
        // The name is stored with the new id and without padding, unlike a match picked from the
        // dictionary list.
        QCOMPARE(
            db_->scalar(u"select tid || '|' || tname from k_mo_names where id=2"_qs).toString(),
            u"%1|Поликлиника 2"_qs.arg(org));
        QCOMPARE(p_->lEmpTnamesCount->text(), u"2"_qs);
        QVERIFY(rowWhere(p_->dbgRnames, u"tid"_qs, org) >= 0);
        // The event editor's and the grids' list of executors has it too.
        QVERIFY(ExecutorIds.contains(org));
        // The two lists run in parallel: the position of an id in one is the position of its name
        // in the other. The name shown there is the short one, scode.
        QCOMPARE(ExecutorNames[ExecutorIds.indexOf(org)], u"П2"_qs);
        QVERIFY(p_->bAddOrgName->isEnabled());
    }

    // «Отменить» adds nothing; a name matched meanwhile by another desk is refused, and no
    // organisation is added for it.
    void aCancelledOrStaleNameAddsNoOrganisation() {
        open();
        const int before = db_->count(u"rhb_exc"_qs);
        const QString names = snapshot();
        clickRow(p_->dbgEmpTNames, rowWhere(p_->dbgEmpTNames, u"id"_qs, 1));
        // The first round only cancels. The same name is still current afterwards, so the second
        // round needs no new click on the row.
        answerDialog([](NameAsOrgDialog& d) { QTest::mouseClick(d.bOrgCancel, Qt::LeftButton); });
        QTest::mouseClick(p_->bAddOrgName, Qt::LeftButton);
        QCOMPARE(snapshot(), names);
        answerDialog([this](NameAsOrgDialog& d) {
            // Changes the row while the dialog is open, after the page has read it as unmatched.
            // The check therefore has to be made when adding, not when opening.
            db_->exec(u"update k_mo_names set tid=2, tname='Бета' where id=1"_qs);
            // The full name is already filled in, so these three are enough to enable the button.
            for (QLineEdit* e : {d.eOrgShName, d.eOrgInn, d.eOrgOgrn})
                QTest::keyClicks(e, u"1"_qs);
            QTest::mouseClick(d.bOrgAdd, Qt::LeftButton);
        });
        QTest::mouseClick(p_->bAddOrgName, Qt::LeftButton);
        QCOMPARE(script_->texts(DialogScript::Kind::Refusal).size(), 1);
        // The refused match must take the new organisation back with it, or the dictionary would
        // keep an entry that no name led to.
        QCOMPARE(db_->count(u"rhb_exc"_qs), before);
        QCOMPARE(db_->scalar(u"select tid from k_mo_names where id=1"_qs).toInt(), 2);
        // The count drops from 3 to 2 through the other workstation's match: the page rereads
        // after the refusal.
        QCOMPARE(p_->lEmpTnamesCount->text(), u"2"_qs);
        QVERIFY(p_->bAddOrgName->isEnabled());
    }

    void answeringNoChangesNothing_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("Принять как есть") << true;
        QTest::newRow("Установить соответствие") << false;
    }
    void answeringNoChangesNothing() {
        QFETCH(bool, accept);
        open();
        const QString before = snapshot();
        // Any unmatched name will do, since none may change; this is simply the second row.
        clickRow(p_->dbgEmpTNames, 1);
        script_->answerNo();
        QPushButton* b = accept ? p_->bSetEvalName : p_->bSetTName;
        QTest::mouseClick(b, Qt::LeftButton);
        // Without a kind, texts() gives the dialogs of all kinds, so this also shows that nothing
        // followed the question.
        QCOMPARE(script_->texts(), QStringList{accept ? kAccept : kMatch});
        QCOMPARE(snapshot(), before);
        QCOMPARE(p_->lEmpTnamesCount->text(), u"3"_qs);
        QCOMPARE(p_->dbgEmpTNames->model()->rowCount(), 3);
        QVERIFY(b->isEnabled());
    }

    // Uses the same two rows, one for each button.
    void emptyUnmatchedListStillAsksAndChangesNothing_data() { answeringNoChangesNothing_data(); }
    void emptyUnmatchedListStillAsksAndChangesNothing() {
        QFETCH(bool, accept);
        // Leaves just the matched name 4, so the upper list is empty and has no current row when
        // the button is pressed.
        db_->exec(u"delete from k_mo_names where tid is null"_qs);
        open();
        QCOMPARE(p_->lEmpTnamesCount->text(), u"0"_qs);
        const QString before = snapshot();
        const int dictionaryRows = p_->dbgRnames->model()->rowCount();
        // Even a Yes has nothing to work on: the question is asked, then no row is written and no
        // error appears.
        script_->answerYes();
        QPushButton* b = accept ? p_->bSetEvalName : p_->bSetTName;
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(script_->texts(), QStringList{accept ? kAccept : kMatch});  // no error shown
        QCOMPARE(snapshot(), before);
        QCOMPARE(p_->lEmpTnamesCount->text(), u"0"_qs);
        QCOMPARE(p_->dbgRnames->model()->rowCount(), dictionaryRows);
        QVERIFY(b->isEnabled());
    }

    void levelsWithoutTheTabCannotMatch_data() {
        QTest::addColumn<int>("lvl");
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
    }
    // Hiding the tab is not the sole barrier: the handlers check the level themselves, before
    // asking anything.
    void levelsWithoutTheTabCannotMatch() {
        QFETCH(int, lvl);
        open(lvl, false);
        QVERIFY(!w_->pcMain->isTabVisible(w_->pcMain->indexOf(p_)));
        // The tab cannot be selected, so the lists are loaded by hand. Otherwise the handlers
        // might do nothing merely for want of rows.
        p_->tsNamesShow();
        const QString before = snapshot();
        // Called directly because a button on a hidden page cannot be clicked.
        p_->bSetEvalNameClick();
        p_->bSetTNameClick();
        QVERIFY(script_->shown().isEmpty());
        QCOMPARE(snapshot(), before);
    }

    // «Показать сопоставленные» lists the matched names with their entry; a
    // match is changed to another dictionary row, or undone, after a question.
    void matchedNamesCanBeShownChangedAndUndone() {
        // Goes through a match's whole life on name 4: shown, changed from organisation 1 to 2,
        // kept after a No, and undone after a Yes. Each step starts from the state the one before
        // it left.
        open();
        QVERIFY(!p_->dbgMatchedNames->isVisible());
        QTest::mouseClick(p_->chbMatchedNames, Qt::LeftButton);
        QVERIFY(p_->dbgMatchedNames->isVisible());
        QVERIFY(!p_->dbgEmpTNames->isVisible());
        QVERIFY(p_->bUndoTName->isVisible());
        // The same button now changes an existing match, so both its caption and its question
        // differ from those of the unmatched view.
        QCOMPARE(p_->bSetTName->text(), u"Изменить соответствие"_qs);
        DbGrid* g = p_->dbgMatchedNames;
        QCOMPARE(g->model()->rowCount(), 1);
        QCOMPARE(g->model()->index(0, 1).data().toString(), u"Уже сопоставлено"_qs);
        QCOMPARE(g->model()->index(0, 3).data().toString(), u"Альфа"_qs);

        // Changed to «Бета».
        clickRow(p_->dbgRnames, rowWhere(p_->dbgRnames, u"tname"_qs, u"Бета"_qs));
        script_->answerYes();
        QTest::mouseClick(p_->bSetTName, Qt::LeftButton);
        QCOMPARE(script_->texts(DialogScript::Kind::Question),
                 QStringList{u"Изменить соответствие «Уже сопоставлено» на «Бета»?"_qs});
        QCOMPARE(db_->scalar(u"select tid || ':' || trim(tname) from k_mo_names where id=4"_qs)
                     .toString(),
                 u"2:Бета"_qs);
        // The grid shows the new entry at once, without the list being opened again.
        QCOMPARE(g->model()->index(0, 3).data().toString(), u"Бета"_qs);

        // No leaves the match as it is.
        script_->clear();
        script_->answerNo();
        QTest::mouseClick(p_->bUndoTName, Qt::LeftButton);
        QCOMPARE(script_->texts(DialogScript::Kind::Question),
                 QStringList{u"Отменить соответствие «Уже сопоставлено»? Название вернётся к не "
                             "установленным."_qs});
        QCOMPARE(db_->scalar(u"select tid from k_mo_names where id=4"_qs).toInt(), 2);
        QVERIFY(p_->bUndoTName->isEnabled());

        // Yes undoes it: the name is unmatched again and counted.
        script_->answerYes();
        QTest::mouseClick(p_->bUndoTName, Qt::LeftButton);
        // Both fields must go back to NULL. A tid of 0 would mean an accepted name, not an
        // unmatched one.
        QVERIFY(db_->scalar(u"select tname from k_mo_names where id=4"_qs).isNull());
        QVERIFY(db_->scalar(u"select tid from k_mo_names where id=4"_qs).isNull());
        QCOMPARE(g->model()->rowCount(), 0);
        // The three seeded names and the one just released.
        QCOMPARE(p_->lEmpTnamesCount->text(), u"4"_qs);

        QTest::mouseClick(p_->chbMatchedNames, Qt::LeftButton);
        QVERIFY(p_->dbgEmpTNames->isVisible());
        QCOMPARE(p_->bSetTName->text(), u"Установить соответствие"_qs);
        QVERIFY(rowWhere(p_->dbgEmpTNames, u"rname"_qs, u"Уже сопоставлено"_qs) >= 0);
    }

    // A match changed by another workstation meanwhile is not overwritten.
    void changedMeanwhileIsRefused() {
        open();
        QTest::mouseClick(p_->chbMatchedNames, Qt::LeftButton);
        // Comes after the list was read, so the page still holds organisation 1 while the table
        // says 2. Undoing must compare the two before it writes.
        db_->exec(u"update k_mo_names set tid=2, tname='Бета' where id=4"_qs);
        script_->answerYes();
        QTest::mouseClick(p_->bUndoTName, Qt::LeftButton);
        QCOMPARE(script_->texts(DialogScript::Kind::Refusal),
                 QStringList{u"Запись изменена другим пользователем"_qs});
        // The other workstation's match stands.
        QCOMPARE(db_->scalar(u"select tid from k_mo_names where id=4"_qs).toInt(), 2);
    }

    // F5 and «Обновить» read both lists and the count again, each list staying on the name
    // it was on although rows before it came and went.
    void refreshKeepsEachListOnItsName_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F5") << true;
        QTest::newRow("Обновить") << false;
    }
    void refreshKeepsEachListOnItsName() {
        QFETCH(bool, byKey);
        open();
        // Both current rows are chosen so that the changes below come before them: name 1 goes
        // away above name 2, and "Аа" arrives above "Бета". A list that kept its row number would
        // end up on another name.
        clickRow(p_->dbgEmpTNames, rowWhere(p_->dbgEmpTNames, u"id"_qs, 2));
        clickRow(p_->dbgRnames, rowWhere(p_->dbgRnames, u"tid"_qs, 2));
        QCOMPARE(p_->dbmTName->toPlainText().trimmed(), u"Бета"_qs);
        db_->exec(
            u"delete from k_mo_names where id=1; insert into k_mo_names (id, rname) "
            "values (7, 'Новая больница'), (8, 'Ещё одна'); insert into rhb_exc (id, "
            "name, scode, inn, ogrn) values (7, 'Аа', 'аа', '7', '7')"_qs);
        if (byKey)
            QTest::keyClick(p_->dbgRnames, Qt::Key_F5);
        else
            QTest::mouseClick(p_->bNamesRefresh, Qt::LeftButton);
        // Three names less the deleted one plus the two new ones.
        QCOMPARE(p_->lEmpTnamesCount->text(), u"4"_qs);
        QCOMPARE(p_->dbgEmpTNames->model()->rowCount(), 4);
        QCOMPARE(p_->dbgEmpTNames->query()->field(u"id"_qs).asInteger(), 2);
        // The query's position and the grid's highlighted row are kept separately, so both are
        // checked. If they parted, a button would act on a different name from the one
        // highlighted.
        QCOMPARE(p_->dbgEmpTNames->currentIndex().row(), rowWhere(p_->dbgEmpTNames, u"id"_qs, 2));
        QCOMPARE(p_->dbmRName->toPlainText(), u"Поликлиника 2 "_qs);
        QVERIFY(shownNames().contains(u"Аа"_qs));
        QCOMPARE(p_->dbgRnames->query()->field(u"tid"_qs).asInteger(), 2);
        QCOMPARE(p_->dbgRnames->currentIndex().row(), rowWhere(p_->dbgRnames, u"tid"_qs, 2));
        QCOMPARE(p_->dbmTName->toPlainText().trimmed(), u"Бета"_qs);
        QVERIFY(script_->shown().isEmpty());
    }

    // At the window sizes users have, both grids take about two thirds of the width with
    // their memo and button beside them; nothing is cut or overlaps, with a 350-character
    // name in each memo, and both buttons are whole on screen and answer a click.
    void bothListsAndTheirButtonsShowWhole_data() {
        // Each height is 70 less than that of the screen it is named after, for example 698 of
        // 768, leaving room for what surrounds the window.
        QTest::addColumn<QSize>("window");
        QTest::newRow("1366x768") << QSize(1366, 698);
        QTest::newRow("1600x900") << QSize(1600, 830);
        QTest::newRow("1920x1080") << QSize(1920, 1010);
        QTest::newRow("1280x720") << QSize(1280, 650);
    }
    void bothListsAndTheirButtonsShowWhole() {
        QFETCH(QSize, window);
        // Gives the upper memo as long a text as the lower one, which gets its 350 characters from
        // organisation 5.
        db_->exec(u"update k_mo_names set rname='%1' where id=1"_qs.arg(kLong.left(350)));
        open();
        w_->resize(window);
        // Window systems may apply a resize later, so the size is awaited rather than compared at
        // once.
        QTRY_COMPARE(w_->size(), window);
        clickRow(p_->dbgEmpTNames, rowWhere(p_->dbgEmpTNames, u"id"_qs, 1));
        clickRow(p_->dbgRnames, rowWhere(p_->dbgRnames, u"tid"_qs, 5));
        QCOMPARE(p_->dbmRName->toPlainText(), kLong.left(350));
        QCOMPARE(p_->dbmTName->toPlainText().trimmed(), kLong.left(350));
        // Lets pending layout and paint events run before positions are measured.
        QTest::qWait(30);
        const QStringList problems = korvel::test::layoutProblems(w_.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        for (const auto& [grid, memo, button] :
             {std::tuple<QWidget*, QWidget*, QPushButton*>{p_->dbgEmpTNames, p_->dbmRName,
                                                           p_->bSetEvalName},
              {p_->dbgRnames, p_->dbmTName, p_->bSetTName}}) {
            const double share = double(grid->width()) / p_->width();
            QVERIFY2(share > 0.6 && share < 0.7, qPrintable(QString::number(share)));
            const QRect g = korvel::test::rectIn(grid, p_);
            // The memo and the button must begin to the right of the grid and level with it, and
            // lie wholly within the page.
            for (QWidget* side : {memo, static_cast<QWidget*>(button)}) {
                const QRect r = korvel::test::rectIn(side, p_);
                QVERIFY(r.left() > g.right());
                QVERIFY(r.top() >= g.top() && r.top() < g.bottom());
                QVERIFY(QRect(QPoint(0, 0), p_->size()).contains(r));
                // The visible region leaves out what is clipped or covered, so it equals the full
                // rectangle only for a widget that shows whole.
                QCOMPARE(side->visibleRegion().boundingRect(), side->rect());
            }
        }
        // The dictionary below the harvested names, each list with room for rows.
        QVERIFY(korvel::test::rectIn(p_->dbgRnames, p_).top() >
                korvel::test::rectIn(p_->dbgEmpTNames, p_).bottom());
        // At the smallest window, 650 high, each grid must be taller than 162 pixels.
        QVERIFY(p_->dbgEmpTNames->height() > window.height() / 4);
        QVERIFY(p_->dbgRnames->height() > window.height() / 4);
        // Reachable: the click asks its question.
        script_->answerNo();
        QTest::mouseClick(p_->bSetTName, Qt::LeftButton);
        QCOMPARE(script_->texts(), QStringList{kMatch});
    }
};

QTEST_MAIN(TestNamesPage)
#include "test_names_page.moc"
