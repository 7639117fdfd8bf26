// The program's message boxes and folder chooser as a user meets them: in
// Russian, with Enter doing the safe thing.
#include "platform/dialogs.h"
#include "platform/qt_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace korvel;

namespace {

// Qt marks a button's shortcut letter with an ampersand, so "&Да" has to be read as "Да" before it
// is compared. The text is taken by value, which leaves the caller's string alone.
QString withoutMnemonic(QString text) {
    return text.remove(u'&');
}

// Runs `inspect` on the first modal dialog that appears, then `close` on it.
template <class D>
void whenShown(const std::function<void(D*)>& inspect, bool& seen) {
    // Must be called before the Dialogs function, which blocks until its box closes: the zero
    // timer then fires inside the box's own event loop. `inspect` is copied because this function
    // returns before the timer fires, while `seen` is a reference and must outlive the box.
    // `inspect` has to close the dialog itself.
    QTimer::singleShot(0, [inspect, &seen] {
        // Waits for a modal widget of type D. On a timeout the macro leaves only this lambda, so
        // `seen` stays false and the caller's QVERIFY(seen) reports it.
        QTRY_VERIFY(qobject_cast<D*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        inspect(dialog);
        // Set in time even though `inspect` has closed the dialog: the dialog's loop can't return
        // to the test until this handler has.
        seen = true;
    });
}

}  // namespace

// Tests of real boxes share one pattern: arm whenShown, make the blocking call, then compare what
// the lambda copied into locals, since the box may be gone by then.
class TestDialogs : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The Russian button texts compared below depend on this, so it runs before every test; if
        // it fails, QtTest runs none of them. Only the end of the returned path is checked, which
        // leaves the folder free.
        const QString file = installQtTranslations();
        QVERIFY2(file.endsWith(u"qtbase_ru.qm"_qs), "Qt's Russian translation is not installed");
    }

    // Every question but a deletion: Enter answers Yes.
    void questionDefaultsToYes_data() {
        QTest::addColumn<bool>("information");
        QTest::newRow("question icon") << false;
        QTest::newRow("information icon") << true;
    }
    void questionDefaultsToYes() {
        QFETCH(bool, information);
        bool seen = false;
        QStringList buttons;
        QString focused;
        whenShown<QMessageBox>(
            [&](QMessageBox* box) {
                for (QAbstractButton* b : box->buttons())
                    buttons << withoutMnemonic(b->text());
                // Focus may arrive only after the box is shown, and the key press below needs a
                // widget to go to.
                QTRY_VERIFY(box->focusWidget() != nullptr);
                // If something other than a button has the focus, `focused` stays empty and the
                // comparison after the call fails.
                if (auto* b = qobject_cast<QAbstractButton*>(box->focusWidget()))
                    focused = withoutMnemonic(b->text());
                // Return goes to whatever holds the focus, as a user's key press would, so the
                // answer shows the box's real default.
                QTest::keyClick(box->focusWidget(), Qt::Key_Return);
            },
            seen);
        const bool yes =
            Dialogs::ask(nullptr, u"Сохранить запись?"_qs,
                         information ? Dialogs::Icon::Information : Dialogs::Icon::Question);
        QVERIFY(seen);
        // The order of buttons in a box varies by platform; sorting puts "Да" before "Нет"
        // everywhere.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"Да"_qs, u"Нет"_qs}));
        QCOMPARE(focused, u"Да"_qs);
        QVERIFY(yes);  // Enter confirmed
    }

    void deletionDefaultsToNo() {
        bool seen = false;
        QString focused;
        QStringList buttons;
        whenShown<QMessageBox>(
            [&](QMessageBox* box) {
                for (QAbstractButton* b : box->buttons())
                    buttons << withoutMnemonic(b->text());
                QTRY_VERIFY(box->focusWidget() != nullptr);
                if (auto* b = qobject_cast<QAbstractButton*>(box->focusWidget()))
                    focused = withoutMnemonic(b->text());
                // The same key that confirms an ordinary question must decline here, because the
                // focus starts on "Нет".
                QTest::keyClick(box->focusWidget(), Qt::Key_Return);
            },
            seen);
        const bool yes = Dialogs::askDestructive(nullptr, u"Удалить запись?"_qs);
        QVERIFY(seen);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"Да"_qs, u"Нет"_qs}));
        QCOMPARE(focused, u"Нет"_qs);
        QVERIFY(!yes);  // Enter declined
    }

    void escapeAnswersNo() {
        bool seen = false;
        // Escape goes to the box itself, so the result doesn't depend on which button has the
        // focus.
        whenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
                               seen);
        QVERIFY(!Dialogs::ask(nullptr, u"Сохранить запись?"_qs));
        QVERIFY(seen);
    }

    void refusalSaysOk() {
        bool seen = false;
        QStringList buttons;
        whenShown<QMessageBox>(
            [&](QMessageBox* box) {
                for (QAbstractButton* b : box->buttons())
                    buttons << withoutMnemonic(b->text());
                QCOMPARE(box->icon(), QMessageBox::Critical);
                box->accept();
            },
            seen);
        Dialogs::refuse(nullptr, u"Не заполнены необходимые поля"_qs);
        QVERIFY(seen);
        QCOMPARE(buttons, QStringList{u"OK"_qs});
    }

    void checkBoxIsReported_data() {
        // Two rows, so that a result fixed at true or at false fails one of them.
        QTest::addColumn<bool>("tick");
        QTest::newRow("ticked") << true;
        QTest::newRow("left") << false;
    }
    void checkBoxIsReported() {
        QFETCH(bool, tick);
        bool seen = false;
        QString text;
        whenShown<QMessageBox>(
            [&](QMessageBox* box) {
                QVERIFY(box->checkBox());
                text = box->checkBox()->text();
                // click() toggles, so the "ticked" row also relies on the check box starting
                // clear.
                if (tick)
                    box->checkBox()->click();
                // Both rows close the box the same way, which leaves the tick as the only
                // difference between them.
                box->accept();
            },
            seen);
        const bool ticked = Dialogs::informWithCheckBox(nullptr, u"Файл не прочитан"_qs,
                                                        u"Больше не показывать"_qs);
        QVERIFY(seen);
        QCOMPARE(text, u"Больше не показывать"_qs);
        QCOMPARE(ticked, tick);
    }

    // Qt's own chooser, in Russian, with the program's title.
    void folderChooserIsRussian() {
        bool seen = false;
        QString lookIn, choose, cancel, title, folderType;
        QTemporaryDir dir;
        // Gives the chooser's file model a folder whose type it can name.
        const QString folderWithin = dir.path() + u"/sub"_qs;
        QVERIFY(QDir().mkpath(folderWithin));
        QDir::setCurrent(dir.path());  // where the chooser opens
        whenShown<QFileDialog>(
            [&](QFileDialog* d) {
                title = d->windowTitle();
                // The child widgets looked up below by object name belong to Qt's own dialog; a
                // native one wouldn't have them.
                QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
                if (auto* l = d->findChild<QLabel*>(u"lookInLabel"_qs))
                    lookIn = l->text();
                auto* box = d->findChild<QDialogButtonBox*>(u"buttonBox"_qs);
                QVERIFY(box);
                // The accepting button is found by its standard role, Open, although its caption
                // must read "Выбрать".
                choose = withoutMnemonic(box->button(QDialogButtonBox::Open)->text());
                // The type column names a folder in Russian too.
                auto* model = d->findChild<QFileSystemModel*>();
                QVERIFY(model);
                // QFileSystemModel reads folders in the background, so the entry may not be there
                // at once.
                QTRY_VERIFY(model->index(folderWithin).isValid());
                // Column 2 of QFileSystemModel is the type, after name and size.
                folderType = model->index(folderWithin).siblingAtColumn(2).data().toString();
                cancel = withoutMnemonic(box->button(QDialogButtonBox::Cancel)->text());
                d->reject();
            },
            seen);
        const QString folder = Dialogs::chooseFolder(nullptr, u"Выберите папку с файлами xml"_qs);
        QVERIFY(seen);
        QVERIFY(folder.isEmpty());  // cancelled
        QCOMPARE(title, u"Выберите папку с файлами xml"_qs);
        QCOMPARE(lookIn, u"Перейти к:"_qs);
        QCOMPARE(choose, u"Выбрать"_qs);
        QCOMPARE(cancel, u"Отмена"_qs);
        QCOMPARE(folderType, u"Папка"_qs);
    }

    // The calendar of the date fields names Russian months and days.
    void calendarIsRussian() {
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2024, 3, 4));
        // No locale is set on the widget here, so it has to come from the application's default.
        QCOMPARE(calendar.locale().language(), QLocale::Russian);
        // The standalone form is the nominative "март", not the "марта" used inside a date. In
        // QLocale, day 1 is Monday, hence "пн" below.
        QCOMPARE(calendar.locale().standaloneMonthName(3), u"март"_qs);
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), u"пн"_qs);
    }

    // A script answers instead of a box, and tells a deletion apart.
    void scriptRecordsTheKind() {
        DialogScript script;
        // Both answers are prepared before the calls. No whenShown is armed here, so a real box
        // would block the test.
        script.answerYes();
        script.tickCheckBox();
        QVERIFY(Dialogs::askDestructive(nullptr, u"Удалить запись?"_qs));
        QVERIFY(!Dialogs::ask(nullptr, u"Сохранить запись?"_qs));  // the tick is no Yes
        QVERIFY(Dialogs::informWithCheckBox(nullptr, u"x"_qs, u"y"_qs));
        // The single tick was used by the call before, so this one reports an unticked box.
        QVERIFY(!Dialogs::informWithCheckBox(nullptr, u"z"_qs, u"y"_qs));
        QCOMPARE(script.shown().size(), 4);
        QCOMPARE(script.shown()[0].kind, DialogScript::Kind::DestructiveQuestion);
        QCOMPARE(script.shown()[1].kind, DialogScript::Kind::Question);
        QCOMPARE(script.shown()[2].kind, DialogScript::Kind::Information);
        // Two of the four calls found no prepared answer, the plain question and the second check
        // box, yet the count is 1.
        QCOMPARE(script.unanswered(), 1);
    }
};

// Widgets need a QApplication, which this macro creates when widgets are in use.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
