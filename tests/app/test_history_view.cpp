// «История» on the distribution and execution pages: offered to the reviewer and full access,
// and to the organisation on its execution page; it shows the history of the IPRA the page
// stands on.
#include "app/main_window.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/distribute/distribute_page.h"
#include "pages/grid/db_grid.h"
#include "pages/history/history_button.h"
#include "pages/history/history_dialog.h"
#include "pages/orgipra/orgipra_page.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

// Checks where the history button is offered and what it shows, with one database and one data
// module for the whole run and a new main window each time open() is called. initTestCase() leaves
// a single IPRA with two audit rows, so the tests can click row 0 and compare whole texts. Nobody
// signs in: open() puts an organisation of the wanted level straight into the global curOrg.
class TestHistoryView : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Outlives the windows, so its datasets carry their state from one test to the next; open()
    // undoes that.
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<TfMain> w_;
    // Catches the message boxes of one test; cleanup() requires that there were none.
    std::unique_ptr<DialogScript> script_;
    QString designedCaseList_;

    // The level, the closed list and the restored query text are all in place before the window is
    // constructed, so it starts the same way whatever level the previous data row used.
    void open(int level) {
        auto org = std::make_unique<TOrg>();
        org->id = 1;
        org->name = u"Альфа"_qs;
        org->lvl = quint8(level);
        curOrg = std::move(org);
        dm_->adoqDistrIpra.close();
        dm_->adoqOrgIpra.setSql(designedCaseList_);  // the reviewer's list text is its own
        w_ = std::make_unique<TfMain>();
        w_->resize(1500, 950);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }
    static HistoryButton* buttonOf(QWidget* page) { return page->findChild<HistoryButton*>(); }
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // grid. Row 0 must exist: one test checks rowCount() first, the other relies on the inserted
    // IPRA.
    static void clickFirstRow(DbGrid* g) {
        const QModelIndex index = g->model()->index(0, 1);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
    }
    // Returns the window title followed by the lines of the history. Without a dialog it returns
    // one telling line, so the caller's comparison fails readably instead of following a null
    // pointer.
    QStringList shownLines(HistoryButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        auto* dialog = w_->findChild<HistoryDialog*>();
        if (!dialog)
            return {u"no dialog"_qs};
        const QStringList lines = dialog->mHistory->toPlainText().split(u'\n');
        const QString title = dialog->windowTitle();
        if (qEnvironmentVariableIsSet("KORVEL_SCREENSHOTS"))
            dialog->grab().save(qEnvironmentVariable("KORVEL_SCREENSHOTS") + u"/history.png"_qs);
        dialog->close();
        // Deferred deletions otherwise wait for an event loop. Flushing them here keeps the next
        // findChild() from finding the dialog just closed; the title and lines were copied before
        // that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QStringList{title} + lines;
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded, u"history"_qs);
        dm_ = std::make_unique<Tdm>(db_->settings());
        // Taken before any window exists, while the text is still the module's own.
        designedCaseList_ = dm_->adoqOrgIpra.sql();
        // Written beside the triggers, so that the trail holds only the rows written here.
        db_->exec(
            u"set session_replication_role = replica; delete from k_evdt; delete from "
            "k_ipra_mo; delete from k_person; delete from k_ipra_evnt; delete from prg"_qs);
        // The replica role switches off ordinary triggers, foreign key checks among them. The last
        // batch below sets the role back to origin.
        db_->exec(
            u"set session_replication_role = replica; insert into prg (id, okr_id, nreg, dt, "
            "snils, lname, fname, sname, bdate, gndr, oivid, docnum, docdt, prg, prgnum, prgdt, "
            "mseid) values (9071, 1, 44, '2020-02-10', '123-456-789 01', 'Иванов', 'Иван', "
            "'Иванович', '1960-05-17', 1, 1, 'П-1', '2020-02-01', 1, 'ИПРА-9071', '2020-02-15', "
            "'h9071')"_qs);
        // resp_mo_id 1 is the id open() gives the signed-in organisation, which makes this case
        // its own at level 0.
        db_->exec(
            u"set session_replication_role = replica; insert into k_ipra_mo (prgid, send_mo, "
            u"enddt, resp_mo_id, resp_mo) values "
            "(9071, 'ГБ 1', '2030-01-01', 1, 'Альфа')"_qs);
        db_->exec(
            u"set session_replication_role = replica; insert into k_person (prgid, lname, fname, "
            u"sname, bdate, ptype) values (9071, "
            "'Иванов', 'Иван', 'Иванович', '1960-05-17', 0)"_qs);
        db_->exec(
            u"set session_replication_role = replica; insert into k_ipra_evnt (prgid, typeid, "
            u"need, pfrom, pto) values (9071, 99, "
            "true, '2020-03-01', '2020-12-31')"_qs);
        // The rows carry row_id 1; the IPRA's number 9071 stands only in the JSON. The second row
        // changes resp_mo_id from null to 1, which the history must word as the organisation being
        // assigned.
        db_->exec(
            u"set session_replication_role = replica; insert into k_audit (at, login, tbl, row_id, "
            u"op, old, new) values "
            "('2026-03-01 10:00:00', 'REVIEW', 'k_ipra_mo', 1, 'INSERT', null, "
            "'{\"prgid\": 9071, \"send_mo\": \"ГБ 1\"}'), ('2026-03-01 11:00:00', 'DISTR', "
            "'k_ipra_mo', 1, 'UPDATE', '{\"prgid\": 9071, \"send_mo\": \"ГБ 1\", "
            "\"resp_mo_id\": null}', '{\"prgid\": 9071, \"send_mo\": \"ГБ 1\", "
            "\"resp_mo_id\": 1, \"resp_mo\": \"Альфа\"}'); set session_replication_role "
            "= origin"_qs);
    }
    void init() { script_ = std::make_unique<DialogScript>(); }
    // The window goes first, while the script still stands ready for a message raised during its
    // destruction.
    void cleanup() {
        w_.reset();
        QCOMPARE(script_->texts().join(u"|"_qs), QString());  // no message stood in the way
        script_.reset();
    }
    // The module goes before the database it is connected to.
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    // The organisation has it for its own cases on the execution page.
    void offeredToReviewerFullAccessAndTheOrganisation_data() {
        // onList is the expectation for the distribution page, onCase for the execution page.
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("onList");
        QTest::addColumn<bool>("onCase");
        QTest::newRow("executing organisation") << 0 << false << true;
        QTest::newRow("distributor") << 5 << false << false;
        QTest::newRow("reviewer") << 8 << true << true;
        QTest::newRow("full access") << 10 << true << true;
    }
    void offeredToReviewerFullAccessAndTheOrganisation() {
        QFETCH(int, level);
        QFETCH(bool, onList);
        QFETCH(bool, onCase);
        open(level);
        for (QWidget* page :
             {static_cast<QWidget*>(w_->tsDistribute), static_cast<QWidget*>(w_->tsOrgIpra)}) {
            const bool offered = page == w_->tsOrgIpra ? onCase : onList;
            HistoryButton* b = buttonOf(page);
            QVERIFY(b);
            QCOMPARE(b->text(), u"История"_qs);
            // A page whose tab is hidden at this level is not opened, but its button is still
            // checked below.
            if (w_->pcMain->isTabVisible(w_->pcMain->indexOf(page))) {
                w_->pcMain->setCurrentWidget(page);
                if (page == w_->tsOrgIpra && w_->tsOrgIpra->dbgOrgIpra->model()->rowCount() > 0)
                    clickFirstRow(w_->tsOrgIpra->dbgOrgIpra);
            }
            // Shown with its panel, which shows once the page stands on an IPRA.
            QCOMPARE(b->isVisibleTo(b->parentWidget()), offered);
            // Called directly, not by a click, so a button that is not offered must itself return
            // null. isVisible() also needs every ancestor shown, unlike isVisibleTo() above, which
            // looks no higher than the parent.
            QCOMPARE(b->showHistory() != nullptr, offered && b->isVisible());
            if (auto* d = w_->findChild<HistoryDialog*>())
                d->close();
        }
    }

    void showsTheCurrentIpra() {
        // Newest first, with the stored 2026-03-01 11:00:00 written as 01.03.2026 11:00:00.
        const QStringList expected = {
            u"История: ИПРА ИПРА-9071"_qs,
            u"01.03.2026 11:00:00 DISTR: Назначена ответственная организация: Альфа"_qs,
            u"01.03.2026 10:00:00 REVIEW: ИПРА загружена, направившая организация: ГБ 1"_qs};
        // Level 10 has the button on both pages, so one window serves both halves, and both must
        // give the same text.
        open(10);
        w_->pcMain->setCurrentWidget(w_->tsDistribute);
        w_->tsDistribute->rgrpDistIpraItems->button(0)->click();  // every IPRA
        clickFirstRow(w_->tsDistribute->dbgDistrIpra);
        HistoryButton* onList = buttonOf(w_->tsDistribute);
        QVERIFY(onList->isVisible());
        QCOMPARE(shownLines(onList), expected);

        w_->pcMain->setCurrentWidget(w_->tsOrgIpra);
        clickFirstRow(w_->tsOrgIpra->dbgOrgIpra);
        HistoryButton* onCase = buttonOf(w_->tsOrgIpra);
        QVERIFY(onCase->isVisible());
        QCOMPARE(shownLines(onCase), expected);
        // The picture of it, for a look by eye.
        if (qEnvironmentVariableIsSet("KORVEL_SCREENSHOTS")) {
            w_->grab().save(qEnvironmentVariable("KORVEL_SCREENSHOTS") + u"/orgipra.png"_qs);
            w_->pcMain->setCurrentWidget(w_->tsDistribute);
            w_->grab().save(qEnvironmentVariable("KORVEL_SCREENSHOTS") + u"/distribute.png"_qs);
        }
    }
};

// Supplies main() with a QApplication; the moc output is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestHistoryView)
#include "test_history_view.moc"
