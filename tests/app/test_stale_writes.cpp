// Directories and distribution write only while the row is still as the user saw it: a
// change made meanwhile from another desk is never overwritten, the user is told, nothing is
// written, and the page shows the data afresh. The same for a row that is gone or was never
// there: a write that touches no row is never taken for done.
#include "app/main_window.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/changed_row.h"
#include "pages/distribute/distribute_page.h"
#include "pages/executors/executors_page.h"
#include "pages/grid/db_grid.h"
#include "pages/names/names_page.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

using namespace korvel;
using korvel::test::TestDatabase;

// Declared ahead because the functions in StaleCase take it by reference before the class is
// defined.
class TestStaleWrites;

namespace {

// One way of meeting a changed row: what the user does before and after the change made
// behind the page, the row that must stay as the change left it, and what the page shows
// afterwards.
struct StaleCase {
    const char* name;
    std::function<void(TestStaleWrites&)> before;
    // SQL run straight on the database, past the page, after the user's first steps. It is empty
    // where the row was missing from the start and nothing needs to change.
    QString meanwhile;
    std::function<void(TestStaleWrites&)> press;  // the Yes is answered
    // A query returning one text. It is run before and after the press, and both results must be
    // equal.
    QString watched;                              // a text of the rows concerned
    // True when the page shows the state left by the other desk; asked after the refusal.
    std::function<bool(TestStaleWrites&)> shownAfresh;
};

// Declared here because the test class calls it, and defined after the class because its lambdas
// use the class's members.
std::vector<StaleCase> cases();

}  // namespace

class TestStaleWrites : public QObject {
    Q_OBJECT
  public:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    // Declared last, so by C++ rules it would also be destroyed first, before the data module and
    // the database that it works with.
    std::unique_ptr<TfMain> w_;

    void show(QWidget* page) {
        w_->pcMain->setCurrentWidget(page);
        QCOMPARE(w_->pcMain->currentWidget(), page);
    }
    // Compares the raw field value as a number and gives -1 when no row matches. A value that is
    // not a number reads as 0, so the ids looked for should not be 0.
    static int rowWhere(DbGrid* g, const QString& field, int value) {
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->rawValue(r, field).toInt() == value)
                return r;
        return -1;
    }
    // Clicks a real cell so that the page reacts as it does for a user, then checks that the query
    // behind the grid has moved to the same row. A failed check leaves just this helper, not the
    // test that called it.
    static void click(DbGrid* g, const QString& field, int value, bool twice = false) {
        const int row = rowWhere(g, field, value);
        QVERIFY2(row >= 0, qPrintable(u"no row with %1 %2"_qs.arg(field).arg(value)));
        const QModelIndex index = g->model()->index(row, 1);
        g->scrollTo(index);
        const QPoint at = g->visualRect(index).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        // Follows the single click above. The saving cases ask for it before they type into the
        // executor's fields.
        if (twice)
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(g->query()->currentRow(), row);
    }
    static void press(QPushButton* b) {
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void pick(QComboBox* combo, const QString& text) {
        const int item = combo->findText(text);
        QVERIFY2(item >= 0, qPrintable(text));
        combo->setCurrentIndex(item);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit combo->activated(item);
    }
    QString text(const QString& sql) { return db_->scalar(sql).toString(); }

    DistributePage* distribute() { return w_->tsDistribute; }
    NamesPage* names() { return w_->tsNames; }
    ExecutorsPage* executors() { return w_->tsExecutors; }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded, u"stale"_qs);
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void init() {
        // Each case starts from the same rows, whatever the one before it left. Logins let go of
        // their organisation before rhb_exc is emptied.
        db_->exec(
            u"delete from k_evdt; delete from k_ipra_mo; delete from k_person; delete from "
            "k_ipra_evnt; delete from prg; delete from k_mo_names; update k_login set "
            "mo_id=null; delete from rhb_exc"_qs);
        db_->exec(
            u"insert into rhb_exc (id, name, scode, inn, ogrn) values (1, 'Альфа', 'а', '1', "
            "'1'), (2, 'Бета', 'б', '2', '2'), (3, 'Гамма', 'г', '3', '3')"_qs);
        // Programme 1 with its sender row, programme 2 without one.
        db_->exec(
            u"insert into prg (id, okr_id, nreg, dt, lname, fname, sname, bdate, prgnum, prgdt, "
            "mseid) values (1, 1, 44, '2020-02-10', 'Иванов', 'Иван', 'Иванович', "
            "'1960-05-17', 'ИПРА-1', '2020-02-15', 'm1'), (2, 1, 44, '2020-02-10', 'Петров', "
            "'Пётр', 'Петрович', '1961-05-17', 'ИПРА-2', '2020-02-16', 'm2')"_qs);
        // No responsible organisation is given, so programme 1 counts as undistributed and can be
        // assigned.
        db_->exec(
            u"insert into k_ipra_mo (prgid, send_mo, enddt) values (1, 'ГБ 1', "
            "'2030-01-01')"_qs);
        // Both names start without a match: tid and tname are left out.
        db_->exec(u"insert into k_mo_names (id, rname) values (1, 'ГБ 1'), (2, 'ГБ 2')"_qs);
        dm_->adoqDistrIpra.close();  // kept open between visits: read afresh for each case
        auto org = std::make_unique<TOrg>();
        org->id = 1;
        org->name = u"Альфа"_qs;
        // Level 10 makes all three pages used here visible.
        org->lvl = 10;
        curOrg = std::move(org);
        w_ = std::make_unique<TfMain>();
        w_->resize(1500, 950);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }
    // Each data row gets a new window over the same data module, so no selection or typed text
    // carries over.
    void cleanup() { w_.reset(); }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void changedRowIsNeverOverwritten_data() {
        QTest::addColumn<int>("index");
        const std::vector<StaleCase> all = cases();
        // The column holds just the position in the list, which spares registering StaleCase with
        // Qt's type system; the test builds the list again and picks by that number.
        for (size_t i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << int(i);
    }
    void changedRowIsNeverOverwritten() {
        QFETCH(int, index);
        // Copied out, because the vector returned by cases() is gone at the end of this statement.
        const StaleCase c = cases()[size_t(index)];
        c.before(*this);
        // A failed check inside a helper returns from the helper alone, so without this the test
        // would go on with the wrong row selected.
        if (QTest::currentTestFailed())
            return;
        if (!c.meanwhile.isEmpty())
            db_->exec(c.meanwhile);
        // Read after the change from the other desk, so what must survive is that change and not
        // the state first shown to the user.
        const QString before = text(c.watched);
        DialogScript script;
        script.answerYes();
        c.press(*this);
        QCOMPARE(script.texts(DialogScript::Kind::Refusal), QStringList{ChangedRowText()});
        // The queued Yes must have been used up: the user was asked and agreed, and the write was
        // refused even so.
        QCOMPARE(script.pendingAnswers(), 0);
        QCOMPARE(text(c.watched), before);
        QVERIFY(c.shownAfresh(*this));
    }
};

namespace {

std::vector<StaleCase> cases() {
    using T = TestStaleWrites;
    // concat_ws skips nulls, so an unassigned programme 1 reads "1" and one assigned meanwhile
    // "1|2|Бета". A write that went through would give a different text. An empty table gives "-"
    // in place of null.
    const QString assignment =
        u"select coalesce(string_agg(concat_ws('|', prgid, resp_mo_id, resp_mo), ';' order by "
        "prgid), '-') from k_ipra_mo"_qs;
    // Starts as "1;2"; after the meanwhile match of name 1 it reads "1|2|Бета;2", and the press
    // must leave it so.
    const QString matches =
        u"select string_agg(concat_ws('|', id, tid, tname), ';' order by id) from k_mo_names"_qs;
    // Takes in each column the cases touch, so the typed 222 would show up here if it were saved.
    const QString organisations =
        u"select string_agg(concat_ws('|', id, name, scode, inn, ogrn), ';' order by id) from "
        "rhb_exc"_qs;
    // Selects the programme and picks the organisation before the meanwhile change, so the page
    // holds old data when the button is pressed.
    auto openList = [](T& t, int prgid) {
        t.show(t.distribute());
        t.click(t.distribute()->dbgDistrIpra, u"id"_qs, prgid);
        t.pick(t.distribute()->cbRespMOlist, u"Гамма"_qs);
    };
    auto assign = [](T& t) { t.press(t.distribute()->bSetRespMo); };
    auto listed = [](T& t, int prgid) {
        return t.rowWhere(t.distribute()->dbgDistrIpra, u"id"_qs, prgid) >= 0;
    };
    auto openNames = [](T& t) {
        t.show(t.names());
        t.click(t.names()->dbgEmpTNames, u"id"_qs, 1);
    };
    // With edit the row is double-clicked and a new INN typed, giving the page something to save.
    // Without it the row is just selected, which is enough for deleting.
    auto openExecutor = [](T& t, bool edit) {
        t.show(t.executors());
        t.click(t.executors()->dbgExecs, u"id"_qs, 2, edit);
        if (edit)
            t.executors()->eExInn->setText(u"222"_qs);
    };
    // Gives the grid row of organisation 2, or -1 when it is no longer listed; callers test the
    // sign.
    auto executorShown = [](T& t) { return t.rowWhere(t.executors()->dbgExecs, u"id"_qs, 2); };
    return {
        {"assigning an IPRA assigned meanwhile", [=](T& t) { openList(t, 1); },
         u"update k_ipra_mo set resp_mo_id=2, resp_mo='Бета' where prgid=1"_qs, assign, assignment,
         // Under "only undistributed" it has left the list.
         [=](T& t) { return !listed(t, 1); }},
        {"assigning an IPRA whose row changed meanwhile", [=](T& t) { openList(t, 1); },
         u"update k_ipra_mo set enddt='2031-01-01' where prgid=1"_qs, assign, assignment,
         [=](T& t) { return listed(t, 1); }},
        {"assigning an IPRA without its sender row", [=](T& t) { openList(t, 2); }, QString(),
         assign, assignment, [=](T& t) { return listed(t, 2); }},
        {"accepting a name matched meanwhile", openNames,
         u"update k_mo_names set tid=2, tname='Бета' where id=1"_qs,
         [](T& t) { t.press(t.names()->bSetEvalName); }, matches,
         [](T& t) { return t.rowWhere(t.names()->dbgEmpTNames, u"id"_qs, 1) < 0; }},
        {"matching a name to an organisation deleted meanwhile",
         [=](T& t) {
             openNames(t);
             // Matching needs a current row in both grids: name 1 from openNames and organisation
             // 3 here, which is then deleted behind the page.
             t.click(t.names()->dbgRnames, u"tid"_qs, 3);
         },
         u"delete from rhb_exc where id=3"_qs, [](T& t) { t.press(t.names()->bSetTName); }, matches,
         [](T& t) { return t.rowWhere(t.names()->dbgRnames, u"tid"_qs, 3) < 0; }},
        {"saving an organisation changed meanwhile", [=](T& t) { openExecutor(t, true); },
         u"update rhb_exc set ogrn='2002' where id=2"_qs,
         [](T& t) { t.press(t.executors()->bExSave); }, organisations,
         [=](T& t) {
             // The grid showed 2 in ogrn when the row was opened, so finding 2002 proves that it
             // was read again.
             const int r = executorShown(t);
             return r >= 0 && t.executors()->dbgExecs->rawValue(r, u"ogrn"_qs) == u"2002"_qs;
         }},
        {"saving an organisation deleted meanwhile", [=](T& t) { openExecutor(t, true); },
         u"delete from rhb_exc where id=2"_qs, [](T& t) { t.press(t.executors()->bExSave); },
         organisations, [=](T& t) { return executorShown(t) < 0; }},
        {"deleting an organisation changed meanwhile", [=](T& t) { openExecutor(t, false); },
         u"update rhb_exc set scode='бб' where id=2"_qs,
         [](T& t) { t.press(t.executors()->bExDel); }, organisations,
         [=](T& t) {
             // Here the new scode is the proof: the row is still listed, and with the other desk's
             // value.
             const int r = executorShown(t);
             return r >= 0 && t.executors()->dbgExecs->rawValue(r, u"scode"_qs) == u"бб"_qs;
         }},
    };
}

}  // namespace

QTEST_MAIN(TestStaleWrites)
#include "test_stale_writes.moc"
