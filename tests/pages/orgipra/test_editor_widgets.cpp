// The editor's own widgets without a database: the date edit that can be empty, the memo
// with a length limit, and the event tabs with their colours.
#include "data/days.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/event_tab_widget.h"
#include "pages/orgipra/limited_memo.h"
#include "records/deadline_alert.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace korvel;

namespace {

// Drives each widget on its own with simulated keys, clicks and direct calls, then compares its
// state with expected values. For the date edit the dayChanged signals are counted too, so that a
// missing or a superfluous one fails. Each test builds its own widget on the stack, so none
// depends on what another left behind. Tests that type first show the widget and wait until its
// window is exposed. The typed dates are table-driven: typedDates_data gives the rows and
// typedDates runs once for each.
Day d(int y, int m, int day) {
    return dayOfDate(QDate(y, m, day));
}

// Types into the date field as a user does: from its start, then Enter.
void typeDate(DateEdit& e, const QString& keys) {
    QLineEdit* line = e.lineEdit();
    line->setFocus();
    line->selectAll();
    // Home drops the selection and puts the cursor before the first digit, so the keys overwrite
    // from there: 0102 over 05.05.2020 keeps the year. With the selection left, the first key
    // would replace the whole date.
    QTest::keyClick(line, Qt::Key_Home);
    QTest::keyClicks(line, keys);
    QTest::keyClick(line, Qt::Key_Return);
}

}  // namespace

class TestEditorWidgets : public QObject {
    Q_OBJECT

  private slots:
    void dateEditStartsEmpty() {
        DateEdit e;
        QVERIFY(e.isEmpty());
        QCOMPARE(e.day(), kNoDate);
        QCOMPARE(e.text(), QString());
        QCOMPARE(e.todayButton()->text(), u"Сегодня"_qs);
        QCOMPARE(e.clearButton()->text(), u"Очистить"_qs);
    }

    void typedDates_data() {
        QTest::addColumn<Day>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<Day>("after");
        QTest::addColumn<int>("emitted");
        QTest::newRow("a date into the empty field")
            << kNoDate << u"01022021"_qs << d(2021, 2, 1) << 1;
        QTest::newRow("over another date")
            << d(2020, 5, 5) << u"31122020"_qs << d(2020, 12, 31) << 1;
        // 2020 had no 31 February, so the field returns to the day it had, and as that day never
        // changed no signal is due.
        QTest::newRow("no such day goes back")
            << d(2020, 5, 5) << u"31022020"_qs << d(2020, 5, 5) << 0;
        // The same four keys end differently in this row and the next: in an empty field 01.02 has
        // no year and is dropped, over 05.05.2020 the old year completes it to 01.02.2020.
        QTest::newRow("half typed goes back") << kNoDate << u"0102"_qs << kNoDate << 0;
        QTest::newRow("typed over a date") << d(2020, 5, 5) << u"0102"_qs << d(2020, 2, 1) << 1;
        QTest::newRow("the same date again")
            << d(2020, 5, 5) << u"05052020"_qs << d(2020, 5, 5) << 0;
    }
    void typedDates() {
        QFETCH(Day, before);
        QFETCH(QString, keys);
        QFETCH(Day, after);
        QFETCH(int, emitted);
        DateEdit e;
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // Set before the spy exists, so that only signals caused by the typing are counted.
        e.setDay(before);
        QSignalSpy spy(&e, &DateEdit::dayChanged);
        typeDate(e, keys);
        QCOMPARE(e.day(), after);
        QCOMPARE(int(spy.count()), emitted);
        // The inner line edit of an empty field still holds the two separators, so its raw text is
        // "..", whereas DateEdit::text() gives an empty string.
        QCOMPARE(e.lineEdit()->text(), after == kNoDate ? u".."_qs : dayText(after));
    }

    void emptyingTheTextClearsTheDate() {
        DateEdit e;
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        e.setDay(d(2020, 5, 5));
        QSignalSpy spy(&e, &DateEdit::dayChanged);
        e.lineEdit()->setFocus();
        e.lineEdit()->selectAll();
        // Delete acts on the selection of the whole text, unlike typeDate, which gives the
        // selection up first.
        QTest::keyClick(e.lineEdit(), Qt::Key_Delete);
        QTest::keyClick(e.lineEdit(), Qt::Key_Return);
        QVERIFY(e.isEmpty());
        QCOMPARE(spy.count(), 1);
        // The signal carries the new day, here kNoDate, so a listener learns of the emptying from
        // the argument alone.
        QCOMPARE(spy.at(0).at(0).value<Day>(), kNoDate);
    }

    void todayAndClearButtons() {
        DateEdit e;
        QSignalSpy spy(&e, &DateEdit::dayChanged);
        // Today as the clock said it just before or just after the click (a run may cross
        // midnight), in the field's own words.
        const Day before = Today();
        QTest::mouseClick(e.todayButton(), Qt::LeftButton);
        const Day after = Today();
        QVERIFY(e.day() == before || e.day() == after);
        QCOMPARE(e.text(), dateOfDay(e.day()).toString(u"dd.MM.yyyy"_qs));
        QTest::mouseClick(e.clearButton(), Qt::LeftButton);
        QVERIFY(e.isEmpty());
        QCOMPARE(e.text(), QString());
        // One signal for the today button and one for the clear button.
        QCOMPARE(spy.count(), 2);
        // Clearing an empty field changes nothing.
        QTest::mouseClick(e.clearButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
    }

    void calendarPick() {
        DateEdit e;
        QSignalSpy spy(&e, &DateEdit::dayChanged);
        // Emits the calendar's own signal, so the pick is tested without opening the calendar or
        // finding a cell in it.
        emit e.calendar()->clicked(QDate(2022, 7, 14));
        QCOMPARE(e.day(), d(2022, 7, 14));
        QCOMPARE(spy.count(), 1);
    }

    void setDaySignalsOnlyAChange() {
        DateEdit e;
        QSignalSpy spy(&e, &DateEdit::dayChanged);
        e.setDay(d(2020, 1, 2));
        e.setDay(d(2020, 1, 2));
        e.clear();
        // The first setDay and the clear each change the day; the repeated setDay in between does
        // not, which makes two signals and not three.
        QCOMPARE(spy.count(), 2);
    }

    void noteTakesAtMost64Characters() {
        LimitedMemo m(64);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.setFocus();
        QTest::keyClicks(&m, QString(70, u'z'));
        QCOMPARE(m.text(), QString(64, u'z'));
        // Typed in the middle of a full note: nothing goes in, nothing around moves.
        m.setPlainText(QString(32, u'а') + QString(32, u'б'));
        QTextCursor c = m.textCursor();
        c.setPosition(32);
        m.setTextCursor(c);
        QTest::keyClicks(&m, u"XYZ"_qs);
        QCOMPARE(m.text(), QString(32, u'а') + QString(32, u'б'));
    }

    void pastedTextIsCutWhereItGoesIn() {
        LimitedMemo m(10);
        m.setPlainText(u"abcdef"_qs);
        QTextCursor c = m.textCursor();
        c.setPosition(3);
        m.setTextCursor(c);
        // The limit of 10 less the 6 characters present leaves room for 4, so 1234 goes in after
        // abc, and def is kept rather than cut off the end.
        m.insertPlainText(u"123456789"_qs);  // as a paste does
        QCOMPARE(m.text(), u"abc1234def"_qs);
        m.setPlainText(QString(20, u'я'));  // set as a whole: the first ten stay
        QCOMPARE(m.text(), QString(10, u'я'));
    }

    void pageColourOfTheTabAndItsSheet() {
        EventTabWidget tabs;
        for (int i = 0; i < 4; ++i)
            tabs.addTab(new QLabel(QString::number(i)), u"Вкладка %1"_qs.arg(i));
        tabs.resize(600, 300);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        const QColor pink(255, 174, 201);
        tabs.setPageColour(1, pink);
        // An invalid QColor stands for the standard colour: pageColour then answers with the
        // palette's button colour, while the tab bar keeps the colour invalid.
        tabs.setPageColour(2, QColor());
        QCOMPARE(tabs.pageColour(1), pink);
        QCOMPARE(tabs.pageColour(2), QApplication::palette().color(QPalette::Button));
        QCOMPARE(tabs.colouredTabBar()->tabColour(1), pink);
        QVERIFY(!tabs.colouredTabBar()->tabColour(2).isValid());
        // Drawn: inside the tab's frame, away from its caption.
        ColouredTabBar* bar = tabs.colouredTabBar();
        const QImage image = bar->grab().toImage();
        const QRect marked = bar->tabRect(1);
        QCOMPARE(image.pixelColor(marked.left() + 5, marked.top() + 5), pink);
        const QRect plain = bar->tabRect(2);
        QVERIFY(image.pixelColor(plain.left() + 5, plain.top() + 5) != pink);
        // Back to the standard colour.
        tabs.setPageColour(1, QColor());
        const QImage again = bar->grab().toImage();
        // The rectangle taken earlier is used again, so the very pixel that was pink is the one
        // looked at.
        QVERIFY(again.pixelColor(marked.left() + 5, marked.top() + 5) != pink);
    }
};

QTEST_MAIN(TestEditorWidgets)
#include "test_editor_widgets.moc"
