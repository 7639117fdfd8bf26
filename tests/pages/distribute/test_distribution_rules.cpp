// What the distribution page decides without a window: row colours and the
// deadline alert, the list texts and the detail texts.
#include "pages/distribute/detail_texts.h"
#include "pages/distribute/row_colours.h"

#include <QTest>

using namespace korvel;

namespace {

// The rules take today as an argument, so a fixed day keeps edge rows such as 121 and 122 days
// true whenever the test is run.
const Day kToday = dayOfDate(QDate(2024, 6, 15));

// Day counts in whole days, so an offset is plain addition: endText(-1) gives "14.06.2024" and
// endText(0) gives "15.06.2024".
QVariant endText(int daysFromToday) {
    return dateOfDay(kToday + daysFromToday).toString(u"dd.MM.yyyy"_qs);
}

const QColor kBlack(Qt::black);
// A default-constructed QColor is invalid and equals another invalid one. Here it means that the
// rules give no colour and leave the cell to the grid.
const QColor kNone;

}  // namespace

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. Nothing is kept between slots.
class TestDistributionRules : public QObject {
    Q_OBJECT
  private slots:
    // The values of a row are streamed in the order of these columns and must have exactly their
    // types, hence the explicit QVariant around states and dates. The expected background also
    // decides what rowColours() expects of distrRowAlert().
    void rowColours_data() {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("strEndDt");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("period");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        const QVariant endless(u"01.01.0001"_qs);
        // 400 days is about 13 months, well outside period 3, so the rows using it show the plain
        // state colour.
        const QVariant far = endText(400);
        QTest::newRow("state 1") << QVariant(1) << far << false << 3 << QColor(250, 234, 180)
                                 << kBlack;
        QTest::newRow("state 2") << QVariant(2) << far << false << 3 << QColor(255, 128, 64)
                                 << kBlack;
        QTest::newRow("state 3") << QVariant(3) << far << false << 3 << QColor(133, 205, 129)
                                 << kBlack;
        QTest::newRow("state 4") << QVariant(4) << far << false << 3 << QColor(184, 238, 245)
                                 << kBlack;
        QTest::newRow("other state: the grid's own")
            << QVariant(7) << far << false << 3 << kNone << kNone;
        // A typed null, as a NULL integer field would give, rather than an invalid QVariant. Its
        // toInt() is 0, and neither colour may come from that.
        QTest::newRow("null state: the grid's own")
            << QVariant(QMetaType::fromType<int>()) << far << false << 3 << kNone << kNone;
        QTest::newRow("selected: the highlight")
            << QVariant(3) << far << true << 3 << kNone << kNone;
        // Read as a real date, year 1 would be long overdue. The wide period of 255 shows that it
        // is the special date, not its distance, that keeps the alert away.
        QTest::newRow("endless never alerts")
            << QVariant(1) << endless << false << 255 << QColor(250, 234, 180) << kBlack;
        QTest::newRow("60 days ahead")
            << QVariant(1) << endText(60) << false << 3 << kDeadlineColour << kBlack;
        // An accepted IPRA shows «Принято» whatever its end date.
        QTest::newRow("accepted, 60 days behind")
            << QVariant(4) << endText(-60) << false << 3 << QColor(184, 238, 245) << kBlack;
        QTest::newRow("accepted, 10 days ahead")
            << QVariant(4) << endText(10) << false << 3 << QColor(184, 238, 245) << kBlack;
        // Past the end is overdue, in its own colour, however long ago.
        QTest::newRow("60 days behind")
            << QVariant(1) << endText(-60) << false << 3 << kOverdueColour << kBlack;
        // State 2 is spared the alert for a near end (see the row 10 days ahead) but not the
        // overdue colour, which starts one day past the end.
        QTest::newRow("returned, behind")
            << QVariant(2) << endText(-1) << false << 3 << kOverdueColour << kBlack;
        // Overdue wins over the selection highlight. Without an alert, a selected row gets no
        // colours at all.
        QTest::newRow("overdue, selected")
            << QVariant(1) << endText(-1) << true << 3 << kOverdueColour << kBlack;
        // 121 days are 3.98 months, 122 days 4.008.
        QTest::newRow("last day of the period")
            << QVariant(1) << endText(121) << false << 3 << kDeadlineColour << kBlack;
        QTest::newRow("first day past it")
            << QVariant(1) << endText(122) << false << 3 << QColor(250, 234, 180) << kBlack;
        // The period limits how far ahead the alert looks, not how far back: 122 days behind is
        // still overdue, while 122 days ahead is outside period 3.
        QTest::newRow("past it behind")
            << QVariant(3) << endText(-122) << false << 3 << kOverdueColour << kBlack;
        // This date also lies in the past, yet it means that there is no date, so the row keeps
        // its state colour instead of turning overdue.
        QTest::newRow("no date, 30.12.1899") << QVariant(1) << QVariant(u"30.12.1899"_qs) << false
                                             << 255 << QColor(250, 234, 180) << kBlack;
        QTest::newRow("state 2 never alerts")
            << QVariant(2) << endText(10) << false << 3 << QColor(255, 128, 64) << kBlack;
        QTest::newRow("state 2 selected")
            << QVariant(2) << endText(10) << true << 3 << kNone << kNone;
        // A null state has no colour of its own, but the deadline is still checked, so both the
        // background and the black text come from the alert.
        QTest::newRow("null state alerts") << QVariant(QMetaType::fromType<int>()) << endText(10)
                                           << false << 3 << kDeadlineColour << kBlack;
        QTest::newRow("selected row in the alert colour")
            << QVariant(1) << endText(10) << true << 3 << kDeadlineColour << kBlack;
        // With the month length behind the figures above, 30.4375 days, 30 days is 0.99 of a month
        // and 31 days is 1.02. Period 0 therefore alerts until a whole month lies ahead.
        QTest::newRow("period 0: 30 days")
            << QVariant(1) << endText(30) << false << 0 << kDeadlineColour << kBlack;
        QTest::newRow("period 0: 31 days")
            << QVariant(1) << endText(31) << false << 0 << QColor(250, 234, 180) << kBlack;
        QTest::newRow("period 0: 30 days behind")
            << QVariant(1) << endText(-30) << false << 0 << kOverdueColour << kBlack;
        // The last day itself still counts as near; overdue begins at -1.
        QTest::newRow("period 0: today")
            << QVariant(1) << endText(0) << false << 0 << kDeadlineColour << kBlack;
        QTest::newRow("no end date")
            << QVariant(1) << QVariant() << false << 255 << QColor(250, 234, 180) << kBlack;
        QTest::newRow("no end date, selected")
            << QVariant(1) << QVariant() << true << 255 << kNone << kNone;
        // The text has the right form but names no real day. It is treated like a missing end
        // date: no alert, even with period 255.
        QTest::newRow("unreadable end date") << QVariant(1) << QVariant(u"31.02.2024"_qs) << false
                                             << 255 << QColor(250, 234, 180) << kBlack;
    }
    void rowColours() {
        QFETCH(QVariant, state);
        QFETCH(QVariant, strEndDt);
        QFETCH(bool, selected);
        QFETCH(int, period);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        // The second argument stays true throughout this table; undistributedRows() covers false.
        const RowColours c = distrRowColours(state, true, strEndDt, selected, kToday, period);
        QCOMPARE(c.background, background);
        QCOMPARE(c.foreground, foreground);
        // The alert must agree with the colour. An accepted row 10 days ahead expects its state
        // colour and therefore false, while a selected overdue row expects true.
        QCOMPARE(distrRowAlert(state, strEndDt, kToday, period),
                 background == kDeadlineColour || background == kOverdueColour);
    }

    // An IPRA nobody is responsible for yet has its own colour, unless its end is near or
    // has passed; selected, it takes the highlight like any other.
    void undistributedRows() {
        const QVariant far = endText(400);
        QCOMPARE(distrRowColours(1, false, far, false, kToday, 3).background, kUndistributedColour);
        // The "no date" value must not count as past here either, or the row would turn overdue.
        QCOMPARE(distrRowColours(1, false, QVariant(u"30.12.1899"_qs), false, kToday, 3).background,
                 kUndistributedColour);
        QCOMPARE(distrRowColours(1, false, endText(10), false, kToday, 3).background,
                 kDeadlineColour);
        QCOMPARE(distrRowColours(1, false, endText(-10), false, kToday, 3).background,
                 kOverdueColour);
        // The selection removes the undistributed colour, but as rowColours() shows it does not
        // remove an alert.
        QCOMPARE(distrRowColours(1, false, far, true, kToday, 3).background, kNone);
        // State 1 is the state used above, so with equal colours the far-date check could not tell
        // the two cases apart.
        QVERIFY(kUndistributedColour != ipraStateColour(1));
    }

    // The special dates are values in their own right, kEndless and kNoDate, and differ from an
    // empty result. The latter is for NULL and for text in another form, such as ISO.
    void endDates_data() {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<int>("day");  // -1000000: none
        QTest::newRow("ordinary") << QVariant(u"01.03.2017"_qs) << dayOfDate(QDate(2017, 3, 1));
        QTest::newRow("endless") << QVariant(u"01.01.0001"_qs) << kEndless;
        QTest::newRow("no date") << QVariant(u"30.12.1899"_qs) << kNoDate;
        QTest::newRow("NULL") << QVariant() << -1000000;
        QTest::newRow("ISO form") << QVariant(u"2017-03-01"_qs) << -1000000;
    }
    void endDates() {
        QFETCH(QVariant, text);
        QFETCH(int, day);
        const std::optional<Day> d = endDayOf(text);
        QCOMPARE(d.has_value(), day != -1000000);
        if (d)
            QCOMPARE(*d, day);
    }

    void termText_data() {
        QTest::addColumn<QString>("strEndDt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("endless") << u"01.01.0001"_qs << u"бессрочно"_qs;
        QTest::newRow("a date") << u"15.06.2025"_qs << u"15.06.2025"_qs;
        // The special date gets words of its own, whereas an empty text stays empty.
        QTest::newRow("no end date in the document") << u"30.12.1899"_qs << u"(дата не указана)"_qs;
        QTest::newRow("none") << QString() << QString();
    }
    void termText() {
        QFETCH(QString, strEndDt);
        QFETCH(QString, shown);
        QCOMPARE(ipraTermText(strEndDt), shown);
    }

    // Each part is trimmed before joining, so the blanks around the first and third parts leave
    // single spaces. A missing third part still leaves the separator, hence the trailing space in
    // the second case.
    void fio() {
        QCOMPARE(personFio(u"  Иванов "_qs, u"Иван"_qs, u" Иванович  "_qs),
                 u"Иванов Иван Иванович"_qs);
        QCOMPARE(personFio(u"Петров"_qs, u"Пётр"_qs, QString()), u"Петров Пётр "_qs);
    }

    void documentLines_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("passport") << QStringList{u"Паспорт гражданина РФ"_qs, u"3412"_qs,
                                                 u"567890"_qs,
                                                 u"УМВД России по Костромской области"_qs,
                                                 u"01.02.2010"_qs}
                                  << QStringList{u"Паспорт гражданина РФ"_qs,
                                                 u"Серия: 3412 Номер: 567890"_qs,
                                                 u"Выдан УМВД России по Костромской области"_qs,
                                                 u"Дата выдачи 01.02.2010"_qs};
        // Labels stay when their values are empty, which leaves two spaces after the first colon.
        // Unlike in ipraTermText(), 30.12.1899 is printed here as it stands.
        QTest::newRow("empty series and number")
            << QStringList{u"Доверенность"_qs, QString(), QString(), u"Нотариус"_qs,
                           u"30.12.1899"_qs}
            << QStringList{u"Доверенность"_qs, u"Серия:  Номер: "_qs, u"Выдан Нотариус"_qs,
                           u"Дата выдачи 30.12.1899"_qs};
    }
    void documentLines() {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, lines);
        // The namespace is needed because this slot has the same name and would hide the function.
        QCOMPARE(korvel::documentLines(fields[0], fields[1], fields[2], fields[3], fields[4]),
                 lines);
    }

    void addressHeadings_data() {
        QTest::addColumn<int>("atype");
        QTest::addColumn<QString>("heading");
        QTest::newRow("1") << 1 << u"Адрес места жительства"_qs;
        QTest::newRow("2") << 2 << u"Адрес места пребывания (при отсутствии места жительства)"_qs;
        QTest::newRow("3") << 3
                           << u"Адрес фактического проживания (при отсутствии места жительства)"_qs;
        // The numbers with a heading are not contiguous: 4 gives an empty heading although 5 has
        // one.
        QTest::newRow("4") << 4 << QString();
        QTest::newRow("5") << 5 << u"Адрес места постоянной регистрации"_qs;
        QTest::newRow("0") << 0 << QString();
    }
    void addressHeadings() {
        QFETCH(int, atype);
        QFETCH(QString, heading);
        QCOMPARE(addressHeading(atype), heading);
    }
};

// No application object is created. Colours, dates and strings do not need one, whereas widgets
// would.
QTEST_APPLESS_MAIN(TestDistributionRules)
#include "test_distribution_rules.moc"
