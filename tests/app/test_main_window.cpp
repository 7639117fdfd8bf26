/*
 * Builds the real TfMain window over a test database and checks what it shows for each access
 * level, in what order its set-ups run and how it reports failures. State passes through globals:
 * signIn() fills curOrg, and show() turns it into tabs, titles and opened lists, so a test that
 * shows the window signs in first. The database must exist before the Tdm data module, which is
 * built from its settings, and they are dropped in reverse order. A DialogScript created before
 * the window collects the message boxes, so a test can compare their texts or require that there
 * were none.
 */
#include "app/help_dialog.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "app/wheel_as_arrows.h"
#include "data/dm.h"
#include "data/errors.h"
#include "harness/test_database.h"
#include "pages/tools/tools_page.h"
#include "platform/dialogs.h"
#include "platform/version.h"
#include "records/org.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is destroyed before the database even when cleanupTestCase() has
    // not run. startUpOrder() replaces it, and the tests after that work with the new module.
    std::unique_ptr<Tdm> dm_;

    // Puts an organisation straight into the global curOrg without a login, so a test chooses
    // nothing but the level. The cast to quint8 keeps 0 to 255; 256 would arrive as 0.
    static void signIn(int lvl) {
        auto org = std::make_unique<TOrg>();
        org->id = 3;
        org->name = u"ОГБУЗ «Городская поликлиника № 2»"_qs;
        org->lvl = quint8(lvl);
        curOrg = std::move(org);
    }
    // Hidden pages stay in the tab widget and still count, so each tab is asked for its
    // visibility. The names come out in tab order, which makes the comparisons check the order
    // too.
    static QStringList visibleTabs(TfMain& w) {
        QStringList out;
        for (int i = 0; i < w.pcMain->count(); ++i)
            if (w.pcMain->isTabVisible(i))
                out << w.pcMain->tabText(i);
        return out;
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    // Runs before each test function and each data row. A shown window changes the name to one
    // with the level, such as ИПРА-10, and this takes it back so that no result leans on the
    // window before.
    void init() { QGuiApplication::setApplicationDisplayName(u"ИПРА"_qs); }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    // The icon comes from the program itself (no theme needed) and draws at a desktop's sizes.
    void programIconDraws() {
        const QIcon icon = programIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 48, 256}) {
            const QImage image = icon.pixmap(size, size).toImage();
            // QIcon may hand back a pixmap smaller than requested, so the size check proves that
            // the icon really has an image for 256 as well as for 16.
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) == 255);  // drawn, not blank
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                   // rounded corner
        }
    }

    void pagesByLevel_data() {
        QTest::addColumn<int>("lvl");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("open");
        // In tab order, since the rows below pick pages by index. The space at the end of the
        // third name is part of the tab's text, and the comparison fails without it.
        const QStringList all = {u"Импорт данных в БД"_qs, u"Названия организаций"_qs,
                                 u"Распределение ИПРА "_qs, u"Исполнение ИПРА"_qs,
                                 u"Список исполнителей"_qs};
        const QString reports = u"Отчёты"_qs;  // not for the levels outside 0, 5, 8, 10
        QTest::newRow("0") << 0 << QStringList{all[3], all[4], reports} << all[3];
        const QString overview = u"Обзор"_qs;  // for levels 5, 8 and 10
        QTest::newRow("5") << 5 << QStringList{all[2], all[4], reports, overview} << all[2];
        QTest::newRow("8") << 8 << all + QStringList{reports, overview} << all[2];
        QTest::newRow("10") << 10 << all + QStringList{reports, overview} << all[2];
        // Levels 3 and 255 have no rule of their own: they get the five common pages without the
        // reports and the overview, and open at all[3] like level 0.
        QTest::newRow("3") << 3 << all << all[3];
        QTest::newRow("255") << 255 << all << all[3];
    }
    void pagesByLevel() {
        QFETCH(int, lvl);
        QFETCH(QStringList, tabs);
        QFETCH(QString, open);
        signIn(lvl);
        DialogScript script;
        TfMain w;
        QVERIFY(visibleTabs(w).isEmpty());  // nothing before the show
        w.show();
        QCOMPARE(visibleTabs(w), tabs);
        QCOMPARE(w.pcMain->tabText(w.pcMain->currentIndex()), open);
        QCOMPARE(QGuiApplication::applicationDisplayName(), u"ИПРА-%1"_qs.arg(lvl));
        QCOMPARE(w.lDescOrg->text(), curOrg->name);
        QCOMPARE(w.windowTitle(), u"Программное обеспечение ИПРА"_qs);
        // The show loads this from the AlertPeriod row of k_vars, so the row must hold 3 here.
        QCOMPARE(alertPeriod, quint8(3));
        QVERIFY(script.shown().isEmpty());
    }

    // F1 opens the guide at the chapter of the signed-in role; every chapter has its text.
    void helpOpensAtTheRoleOfTheLevel_data() {
        QTest::addColumn<int>("lvl");
        QTest::addColumn<QString>("chapter");
        QTest::newRow("0") << 0 << u"Организация-исполнитель (уровень 0)"_qs;
        QTest::newRow("5") << 5 << u"Распределитель (уровень 5)"_qs;
        QTest::newRow("8") << 8 << u"Проверяющий (уровень 8)"_qs;
        QTest::newRow("10") << 10 << u"Полный доступ (уровень 10)"_qs;
    }
    void helpOpensAtTheRoleOfTheLevel() {
        QFETCH(int, lvl);
        QFETCH(QString, chapter);
        signIn(lvl);
        DialogScript script;
        TfMain w;
        w.resize(1366, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList seen;
        QString opened;
        bool done = false;
        // Queued before the key press, because a dialog that runs its own event loop would keep
        // keyClick() from returning; the lambda then works inside that loop and closes the dialog.
        // A QVERIFY that fails here leaves only the lambda, so done stays false and the
        // QTRY_VERIFY below reports it.
        QTimer::singleShot(0, &w, [&] {
            auto* help = w.findChild<HelpDialog*>(u"fHelp"_qs);
            QVERIFY(help);
            opened = help->lbHelpChapters->currentItem()->text();
            for (int i = 0; i < help->lbHelpChapters->count(); ++i) {
                help->lbHelpChapters->setCurrentRow(i);
                // Keeps just the first line of each chapter, its heading, which is compared with
                // the chapter's title afterwards. Chapter 0 is the exception: its text starts with
                // «Начало работы».
                seen << help->mHelp->toPlainText().section(u'\n', 0, 0);
            }
            help->reject();
            done = true;
        });
        QTest::keyClick(&w, Qt::Key_F1);
        QTRY_VERIFY(done);
        QCOMPARE(opened, chapter);
        QCOMPARE(seen.size(), HelpDialog::chapters().size());
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i], i == 0 ? u"Начало работы"_qs : HelpDialog::chapters()[i].title);
    }

    // «О программе» names the version, the server, the database and who is signed in how.
    void aboutNamesTheServerAndTheSignIn() {
        signIn(8);
        DialogScript script;
        TfMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.actAbout->trigger();
        const QStringList shown = script.texts(DialogScript::Kind::Information);
        QCOMPARE(shown.size(), 1);
        const QString database = db_->scalar(u"select current_database()"_qs).toString();
        // The text is split so that whole lines are compared: a line ending in 80 would not pass
        // for the one ending in 8. The server line is looked up by its label alone.
        for (const QString& line :
             {u"Версия: "_qs + programVersion(), u"База данных: "_qs + database,
              u"Организация: ОГБУЗ «Городская поликлиника № 2»"_qs, u"Уровень доступа: 8"_qs,
              u"Вход: общая учётная запись сервера, логин проверяет программа"_qs})
            QVERIFY2(shown[0].split(u'\n').contains(line), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(u"Сервер: "_qs), qPrintable(shown[0]));
    }

    // The program's own order: the window is built before the data module
    // exists, and the first page shows itself after the set-ups.
    void startUpOrder_data() {
        QTest::addColumn<int>("lvl");
        for (int lvl : {0, 5, 8, 10})
            QTest::addRow("%d", lvl) << lvl;
    }
    void startUpOrder() {
        QFETCH(int, lvl);
        // Drops the module of the previous test or row. The global dm goes back to null with it,
        // so the constructor of TfMain below has to manage without a data module.
        dm_.reset();
        QCOMPARE(dm, nullptr);
        DialogScript script;
        {
            // The inner block destroys the window before the dialogs are looked at, so a message
            // raised while it closes fails the test too.
            TfMain w;
            dm_ = std::make_unique<Tdm>(db_->settings());
            signIn(lvl);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The page opened first has shown itself: its list is open.
            const Query& list = lvl == 0 ? dm->adoqOrgIpra : dm->adoqDistrIpra;
            QVERIFY(list.isOpen());
            w.close();
        }
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'\n')));
    }

    // The expected line runs from DATABASE= up to, but not including, PORT. In the first row
    // DSN=korvel; is cut from the front and everything from PORT=5432 from the end. When either
    // mark is missing, or PORT comes first, the result is empty; a null and an empty QString
    // compare equal here.
    void memoLine_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("line");
        QTest::newRow("psqlODBC")
            << u"DSN=korvel;DATABASE=korvel;SERVER=127.0.0.1;PORT=5432;UID=x;"_qs
            << u"DATABASE=korvel;SERVER=127.0.0.1;"_qs;
        QTest::newRow("no PORT") << u"DSN=x;DATABASE=korvel;SERVER=h;"_qs << QString();
        QTest::newRow("PORT first") << u"PORT=1;DATABASE=korvel;"_qs << QString();
        QTest::newRow("no DATABASE") << u"DSN=x;SERVER=h;PORT=1"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void memoLine() {
        QFETCH(QString, description);
        QFETCH(QString, line);
        QCOMPARE(TfMain::memoLine(description), line);
    }

    void showWritesTheConnectionLineToTheMemo() {
        signIn(10);
        TfMain w;
        w.show();
        const QString memo = w.tsTools->Memo->toPlainText();
        QVERIFY2(memo.startsWith(u"DATABASE=%1;"_qs.arg(db_->name())), qPrintable(memo));
        QVERIFY(!memo.contains(u"PORT"_qs));
        // Every text contains the empty string, so with an empty password the check would fail for
        // no reason. A control character that the memo does not hold is searched for instead.
        QVERIFY(!memo.contains(db_->settings().password.isEmpty() ? u"\x01"_qs
                                                                  : db_->settings().password));
    }

    void badAlertPeriodIsReportedAndPagesStillShow_data() {
        QTest::addColumn<QString>("fix");
        QTest::newRow("missing") << u"delete from k_vars where name='AlertPeriod'"_qs;
        QTest::newRow("not a number") << u"update k_vars set val='три' where name='AlertPeriod'"_qs;
        QTest::newRow("null") << u"update k_vars set val=null where name='AlertPeriod'"_qs;
    }
    void badAlertPeriodIsReportedAndPagesStillShow() {
        QFETCH(QString, fix);
        // Delete and insert leave one row with the value 3 whatever an earlier row did; after the
        // "missing" case an update alone would find nothing to change.
        db_->exec(u"delete from k_vars where name='AlertPeriod'"_qs);
        db_->exec(u"insert into k_vars(name, val) values ('AlertPeriod', '3')"_qs);
        db_->exec(fix);
        signIn(0);
        DialogScript script;
        // Neither the stored 3 nor the expected 0, so finding 0 afterwards proves that the show
        // itself reset the value.
        alertPeriod = 9;
        TfMain w;
        w.show();
        QCOMPARE(script.texts(DialogScript::Kind::Refusal).size(), 1);
        QCOMPARE(alertPeriod, quint8(0));
        QCOMPARE(visibleTabs(w).size(), 3);
        // The scratch query must be closed on the failing path too.
        QVERIFY(!dm_->adoqTmp.isOpen());
        db_->exec(u"delete from k_vars where name='AlertPeriod'"_qs);
        db_->exec(u"insert into k_vars(name, val) values ('AlertPeriod', '3')"_qs);
    }

    void setUpsRunInTheirFixedOrder() {
        signIn(10);
        TfMain w;
        QStringList ran;
        // Added in a different order from the expected one, so the result shows that the SetUpStep
        // value decides the order and not the order of the calls.
        w.addSetUp(SetUpStep::EditorNameMode, [&] { ran << u"name mode"_qs; });
        w.addSetUp(SetUpStep::Dictionary, [&] { ran << u"dictionary"_qs; });
        w.addSetUp(SetUpStep::ExecutorList, [&] { ran << u"executors"_qs; });
        w.addSetUp(SetUpStep::EditorExecutorMode, [&] { ran << u"executor mode"_qs; });
        bool tornDown = false;
        w.addTearDown([&] { tornDown = true; });
        w.show();
        QCOMPARE(ran, (QStringList{u"executors"_qs, u"executor mode"_qs, u"dictionary"_qs,
                                   u"name mode"_qs}));
        // The window still exists at the check below, so it is the close that runs the tear-down,
        // not the destructor.
        w.close();
        QVERIFY(tornDown);
    }

    void failedSetUpIsReportedAndStopsTheShow() {
        signIn(0);
        DialogScript script;
        TfMain w;
        bool later = false;
        // The show must catch this error and put its text in a dialog. Dictionary comes after
        // ExecutorList in the fixed order, so its set-up must not run, while the three tabs of
        // level 0 still appear.
        w.addSetUp(SetUpStep::ExecutorList, [] { throw DbError(u"отказ"_qs); });
        w.addSetUp(SetUpStep::Dictionary, [&] { later = true; });
        w.resize(1000, 700);
        w.show();
        QCOMPARE(script.texts(), QStringList{u"отказ"_qs});
        QVERIFY(!later);
        QCOMPARE(visibleTabs(w).size(), 3);
    }

    // The pages follow the window, so a window made larger after it opened shows more.
    void thePagesFollowTheWindowSize() {
        signIn(10);
        TfMain w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize size = w.pcMain->size();
        QVERIFY(size.width() > 950 && size.height() > 600);
        QVERIFY(w.lDescOrg->geometry().bottom() < w.pcMain->geometry().top());
        w.resize(1400, 900);
        // The tab widget must take all of the growth: 1400 - 1000 = 400 in width and 900 - 700 =
        // 200 in height. The comparison is retried because the new layout may come only after
        // further events.
        QTRY_COMPARE(w.pcMain->size(), size + QSize(400, 200));
    }

    void wheelStepMovesTheGridRow() {
        WheelAsArrows wheel;
        qApp->installEventFilter(&wheel);
        QStandardItemModel model(5, 2);
        QTableView grid;
        grid.setModel(&model);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setCurrentIndex(model.index(0, 0));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        // Sends one wheel notch, 120 units, to the viewport, where the grid gets its wheel events.
        // sendEvent() delivers at once, so the row can be checked right after the call.
        auto turn = [&](int delta) {
            const QPointF at = grid.viewport()->rect().center();
            QWheelEvent e(at, grid.viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid.viewport(), &e);
        };
        turn(-120);  // towards the user: down
        QCOMPARE(grid.currentIndex().row(), 1);
        turn(-120);
        QCOMPARE(grid.currentIndex().row(), 2);
        // From row 2 the three notches give 1, 0 and 0 again.
        turn(120);
        turn(120);
        turn(120);  // already on the first row: stays there
        QCOMPARE(grid.currentIndex().row(), 0);
        qApp->removeEventFilter(&wheel);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
