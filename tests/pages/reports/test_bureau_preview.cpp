// «Сведения для бюро…» on the page «Отчёты»: the print preview of every IPRA of the period
// that is ready for the bureau, of the chosen organisation (level 0: its own); a period with
// none says so.
#include "data/dm.h"
#include "harness/no_shell.h"
#include "harness/test_database.h"
#include "pages/reports/reports_page.h"
#include "platform/dialogs.h"
#include "records/org.h"
#include "reports/report_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace korvel;
using namespace korvel::test;

// Adds accepted results and outcomes to the report fixture once, then runs two table-driven tests
// over the same ready IPRAs: one opens them in the print preview, the other saves them as files.
// Each row signs in first and then builds a page of its own, sets the period and presses the
// control. Dialogs are answered and recorded by a script, except the preview, which is closed by a
// timer. The database and the data module are shared by all rows and are not changed by the tests
// themselves.
class TestBureauPreview : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    NoShell shell_;

    // Hands the new organisation over to the global curOrg, replacing the one of the previous row;
    // the tests call it before they build the page.
    static void signIn(int id, int level) {
        auto org = std::make_unique<TOrg>();
        org->id = id;
        org->lvl = quint8(level);
        curOrg = std::move(org);
    }

    // Presses the button and gives the title of the preview it opened (empty: none).
    static QString previewTitle(ReportsPage& page) {
        QString title;
        // Queued before the click, because the preview holds the click until it is closed: the
        // timer fires inside the preview's own event loop. Set after the click, it would come too
        // late.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
                    preview && w->isVisible()) {
                    title = preview->windowTitle();
                    // Ends the preview's loop, so that the click below returns; the title has been
                    // read by then.
                    preview->reject();
                }
        });
        QTest::mouseClick(page.bBureau, Qt::LeftButton);
        return title;
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded);
        // Loaded first, since the rows below refer to its IPRAs by their ids 2, 3 and 5.
        LoadReportFixture(*db_);
        // R-3 (organisation 2) and R-5 (organisation 3) ready; R-2 not (one group of two).
        db_->exec(
            u"insert into k_group_result (prgid, typeid, done, reason_id, dt, note, state) "
            "values (3, 2, true, null, date '2026-06-01', '', 3), (3, 99, false, 1, "
            "date '2026-06-02', '', 3), (5, 2, true, null, date '2026-06-03', '', 3), "
            "(2, 2, true, null, date '2026-06-04', '', 3)"_qs);
        // R-2 gets an accepted outcome too, so that only its missing group result keeps it from
        // being ready.
        db_->exec(
            u"insert into k_outcome (prgid, recover, compens, note, state) values "
            "(3, 'частичное', 'отсутствуют', '', 3), (5, 'полное', 'полное', '', 3), "
            "(2, 'полное', 'полное', '', 3)"_qs);
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    // Each row fills either the title or the message; the empty one states that no preview, or no
    // message, may appear.
    void thePeriodsReadyIprasInOnePreview_data() {
        QTest::addColumn<int>("org");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("chosen");  // the organisation chosen on the page
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Chosen 0 stands for all organisations: R-3 and R-5 make 2, and the title gives the
        // count. With a single IPRA it gives the number instead, as in the next two rows.
        QTest::newRow("every organisation")
            << 7 << 8 << 0 << kFixtureFrom() << u"Сведения для бюро: ИПРА — 2"_qs << QString();
        QTest::newRow("one organisation")
            << 7 << 8 << 3 << kFixtureFrom() << u"Сведения для бюро: ИПРА № R-5"_qs << QString();
        QTest::newRow("level 0, its own")
            << 2 << 0 << 2 << kFixtureFrom() << u"Сведения для бюро: ИПРА № R-3"_qs << QString();
        // The results inserted above are dated June 2026, inside this period, and still nothing is
        // found: as the message says, the period goes by the day the IPRA was issued.
        QTest::newRow("none ready") << 7 << 8 << 0 << QDate(2026, 5, 1) << QString()
                                    << u"Нет ИПРА, готовых к отправке в бюро, выданных с "
                                       "01.05.2026 по 31.12.2026"_qs;
    }
    void thePeriodsReadyIprasInOnePreview() {
        QFETCH(int, org);
        QFETCH(int, level);
        QFETCH(int, chosen);
        QFETCH(QDate, from);
        QFETCH(QString, title);
        QFETCH(QString, message);
        signIn(org, level);
        ReportsPage page(shell_);
        page.show();
        // The page stands here without a tab widget around it, so the test itself tells it that it
        // is shown.
        page.tabShown();
        QVERIFY(page.bBureau->isVisible() && page.bBureau->isEnabled());
        page.cbOrg->setCurrentIndex(page.cbOrg->findData(chosen));
        page.deFrom->setDate(from);
        page.deTo->setDate(kFixtureTo());
        DialogScript script;
        // This presses the button, so it has to come before the messages are read.
        QCOMPARE(previewTitle(page), title);
        QCOMPARE(script.texts(DialogScript::Kind::Information),
                 message.isEmpty() ? QStringList() : QStringList{message});
    }

    // «Файлы для бюро…»: the same IPRAs written into the folder chosen, as the command line
    // writes them; a cancelled choice writes nothing, a period with none says so.
    void theSameIprasSavedAsFiles_data() {
        // The ending of the action's object name, which picks the format.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("refusal");
        // One file for all the IPRAs, named after the period; the other formats write one file for
        // each IPRA, named by its number and id, such as R-3 with id 3.
        QTest::newRow("register") << u"xlsx"_qs << kFixtureFrom()
                                  << QStringList{u"Реестр_для_бюро_%1_%2.xlsx"_qs.arg(
                                         kFixtureFrom().toString(u"yyyy-MM-dd"_qs),
                                         kFixtureTo().toString(u"yyyy-MM-dd"_qs))}
                                  << QString();
        QTest::newRow("xml") << u"xml"_qs << kFixtureFrom()
                             << QStringList{u"ИПРА_R-3_3.xml"_qs, u"ИПРА_R-5_5.xml"_qs}
                             << QString();
        QTest::newRow("pdf") << u"pdf"_qs << kFixtureFrom()
                             << QStringList{u"ИПРА_R-3_3.pdf"_qs, u"ИПРА_R-5_5.pdf"_qs}
                             << QString();
        QTest::newRow("none ready")
            << u"xml"_qs << QDate(2026, 5, 1) << QStringList() << u"Нет ИПРА"_qs;
    }
    void theSameIprasSavedAsFiles() {
        QFETCH(QString, word);
        QFETCH(QDate, from);
        QFETCH(QStringList, files);
        QFETCH(QString, refusal);
        signIn(7, 8);
        ReportsPage page(shell_);
        page.show();
        page.tabShown();
        QVERIFY(page.bBureauSave->isVisible() && page.bBureauSave->isEnabled());
        page.deFrom->setDate(from);
        page.deTo->setDate(kFixtureTo());
        // Triggered directly by its object name, so no menu has to be opened.
        auto* act = page.findChild<QAction*>(u"actBureauSave_"_qs + word);
        QVERIFY(act);
        // A new folder for each row, so that files of another format cannot mix in.
        QTemporaryDir dir;
        DialogScript script;
        // The action runs twice, first with the folder choice cancelled; the folder is checked
        // between the runs, so the files found later come from the second.
        script.cancelFolder();
        act->trigger();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        script.chooseFolder(dir.path());
        act->trigger();
        QStringList written = QDir(dir.path()).entryList(QDir::Files);
        // Puts the names in the order in which the rows list them, as the comparison depends on
        // it.
        written.sort();
        QCOMPARE(written, files);
        if (refusal.isEmpty()) {
            QCOMPARE(script.texts(DialogScript::Kind::Refusal), QStringList());
            // One message over both runs: the cancelled one says nothing.
            QCOMPARE(script.texts(DialogScript::Kind::Information).size(), 1);
        } else {
            // Also one over both runs, so with the choice cancelled there is no refusal even for
            // an empty period.
            QCOMPARE(script.texts(DialogScript::Kind::Refusal).size(), 1);
            // Only the beginning is compared, as the row gives just the first words.
            QVERIFY2(script.texts(DialogScript::Kind::Refusal).front().startsWith(refusal),
                     qPrintable(script.texts(DialogScript::Kind::Refusal).front()));
        }
    }
};

QTEST_MAIN(TestBureauPreview)
#include "test_bureau_preview.moc"
