// «Сменить пользователя»: the program as it runs, from the login to the closed
// window, twice, without starting again.
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/executors/executor_list.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// runSessions() creates the window itself, so the test has to find it among the top-level widgets.
// The visibility check passes over one that is built but not yet shown, or closed but not yet
// deleted; null means that no session has its window up.
TfMain* visibleMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TfMain*>(w); m && m->isVisible())
            return m;
    return nullptr;
}

QStringList visibleTabs(const TfMain& w) {
    QStringList out;
    for (int i = 0; i < w.pcMain->count(); ++i)
        if (w.pcMain->isTabVisible(i))
            out << w.pcMain->tabText(i);
    return out;
}

// What one sign-in looked like from inside.
struct Seen {
    QStringList tabs;
    QString org;
    // The application display name with the level, such as ИПРА-10, not the window's own title.
    QString title;
    int executors = 0;  // the executor list the set-ups filled
};

}  // namespace

class TestSwitchUser : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        db_->exec(u"update k_vars set val='1.0.0.0' where name='AppVer'"_qs);
    }
    void cleanupTestCase() { db_.reset(); }

    void switchUserShowsTheLoginAndRebuildsTheWindow_data() {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("menu") << false;
        QTest::newRow("Ctrl+Shift+L") << true;
    }
    // runSessions() returns only after the last session, so a timer plays the user from inside its
    // event loop. step counts finished actions: even waits for a login, odd for a main window. The
    // full run is login 0, window 1, login 2, window 3, and ends at 4.
    void switchUserShowsTheLoginAndRebuildsTheWindow() {
        QFETCH(bool, byShortcut);
        DialogScript script;
        const QList<std::pair<QString, QString>> logins = {{u"ADMIN"_qs, u"DEMO10"_qs},
                                                           {u"MO"_qs, u"DEMO0"_qs}};
        QList<Seen> seen;
        QList<bool> clearAtLogin;  // nothing of the last login when the dialog shows
        // Becomes null by itself when the window is deleted, which tells a destroyed window from a
        // hidden one.
        QPointer<TfMain> first;
        int step = 0;
        QTimer driver;
        driver.setInterval(20);
        QElapsedTimer clock;
        clock.start();
        connect(&driver, &QTimer::timeout, this, [&] {
            if (clock.elapsed() > 30000) {  // stuck: end the run, the checks below fail
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                else if (TfMain* w = visibleMainWindow())
                    w->close();
                return;
            }
            if (auto* login = qobject_cast<TfLogin*>(QApplication::activeModalWidget())) {
                // An odd step means that this login has been filled in already, so a tick that
                // still finds the dialog does not type into it again.
                if (step % 2 != 0 || !login->isVisible())
                    return;
                // On the first login first is null anyway. On the second it proves that the old
                // window was destroyed before the dialog came up.
                clearAtLogin << (!curOrg && ExecutorNames.isEmpty() && !visibleMainWindow() &&
                                 first.isNull());
                // Step 0 takes entry 0 and step 2 takes entry 1.
                const auto& [name, password] = logins.at(step / 2);
                QTest::keyClicks(login->eLogin, name);
                QTest::keyClicks(login->ePassw, password);
                ++step;
                QTest::mouseClick(login->bbOk, Qt::LeftButton);
                return;
            }
            TfMain* w = visibleMainWindow();
            if (!w || step % 2 != 1 || !QTest::qWaitForWindowExposed(w))
                return;
            seen << Seen{visibleTabs(*w), w->lDescOrg->text(),
                         QGuiApplication::applicationDisplayName(), int(ExecutorNames.size())};
            ++step;
            // step was just raised: 2 means the first window, which switches the user, and 4 the
            // second, whose close ends the run.
            if (step == 2) {
                first = w;
                if (byShortcut) {
                    // A window shortcut is matched in the active window, so the window is
                    // activated before the keys are sent.
                    w->activateWindow();
                    QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
                } else {
                    w->actSwitchUser->trigger();
                }
            } else {
                w->close();
            }
        });
        driver.start();
        // Blocks until both sessions are over. The lambda uses locals by reference, so the timer
        // is stopped before they are judged.
        const int code = runSessions(db_->settings());
        driver.stop();

        QCOMPARE(code, 0);
        QCOMPARE(step, 4);
        QCOMPARE(clearAtLogin, (QList<bool>{true, true}));
        QCOMPARE(seen.size(), 2);
        // The seven tabs of level 10 in one string; the space before the third separator belongs
        // to the tab's text.
        const QString five =
            u"Импорт данных в БД|Названия организаций|Распределение ИПРА |"
            "Исполнение ИПРА|Список исполнителей|Отчёты|Обзор"_qs;
        QCOMPARE(seen[0].tabs.join(u'|'), five);
        QCOMPARE(seen[0].org, u"ОГБУЗ «Городская поликлиника № 2»"_qs);
        QCOMPARE(seen[0].title, u"ИПРА-10"_qs);
        QCOMPARE(seen[1].tabs,
                 (QStringList{u"Исполнение ИПРА"_qs, u"Список исполнителей"_qs, u"Отчёты"_qs}));
        QCOMPARE(seen[1].org, u"ОГБУЗ «Городская больница № 1»"_qs);
        QCOMPARE(seen[1].title, u"ИПРА-0"_qs);
        // The set-ups ran again for the new window, after the tear-downs of the old.
        QVERIFY(seen[0].executors > 0);
        // Equal counts show that the list was emptied and filled anew; entries kept from the first
        // session would make the second count larger.
        QCOMPARE(seen[1].executors, seen[0].executors);
        QVERIFY(first.isNull());
        // After the last window: nothing left signed in, no data module.
        QVERIFY(!curOrg);
        QCOMPARE(dm, nullptr);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'\n')));
    }

    void cancelledLoginEndsWithoutAWindow() {
        DialogScript script;
        // Queued first because runSessions() blocks. The lambda waits until the login is the
        // active modal widget, then closes it as a user who gives up would.
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY(qobject_cast<TfLogin*>(QApplication::activeModalWidget()));
            QApplication::activeModalWidget()->close();
        });
        // Giving up at the login counts as a normal end, so the code is 0, the same as after a
        // full run.
        QCOMPARE(runSessions(db_->settings()), 0);
        QVERIFY(!curOrg);
        QCOMPARE(dm, nullptr);
        QVERIFY(!visibleMainWindow());
    }
};

QTEST_MAIN(TestSwitchUser)
#include "test_switch_user.moc"
