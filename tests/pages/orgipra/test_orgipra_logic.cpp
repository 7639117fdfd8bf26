// The window-free pieces of the execution page and the event editor: case-list colours,
// panel texts, the completion-date checks, edit rights and the required fields.
#include "pages/orgipra/case_list_colours.h"
#include "pages/orgipra/case_panel_texts.h"
#include "pages/orgipra/date_checks.h"
#include "pages/orgipra/editor_rights.h"
#include "pages/orgipra/required_fields.h"
#include "records/deadline_alert.h"
#include "records/person.h"

#include <QTest>

using namespace korvel;

// Needed for the "corrections" column of dateCorrections_data, which holds lists of this type.
Q_DECLARE_METATYPE(QList<korvel::DateCorrection>)

namespace {

Day d(int y, int m, int day) {
    return dayOfDate(QDate(y, m, day));
}

// Gives the end date as text, the form in which CaseRowColours gets it.
QString text(Day day) {
    return dayText(day);
}

// The messages are compared in full, so a change of wording in the checks has to be made here too.
const QString kFrom = u"Дата выполнения не входит в период исполнения (раньше его начала)"_qs;
const QString kTo = u"Дата выполнения не входит в период исполнения (позже его окончания)"_qs;
const QString kIssue = u"Дата выполнения раньше даты разработки ИПРА"_qs;

// Returns a unique_ptr because TPerson::AddDocument takes its documents that way.
std::unique_ptr<TDoc> doc(const QString& title, const QString& series, const QString& number,
                          const QString& issuer, Day issued) {
    auto out = std::make_unique<TDoc>();
    out->title = title;
    out->series = series;
    out->number = number;
    out->issuer = issuer;
    out->issueDate = issued;
    return out;
}

std::unique_ptr<TAddress> address(int type, const QString& full, const QString& phone) {
    auto out = std::make_unique<TAddress>();
    out->addressType = quint8(type);
    out->fullText = full;
    out->phone = phone;
    return out;
}

}  // namespace

class TestOrgIpraLogic : public QObject {
    Q_OBJECT

  private slots:
    // Shows the order of precedence: a selected row gets no colour, then a passed end gives red, a
    // near end gives pink, and otherwise the state's colour stays. States 2 and 4 are exceptions
    // noted at their rows.
    void caseRowColours_data() {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<int>("endInDays");  // from today; 0 with endText set instead
        QTest::addColumn<QVariant>("endText");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("background");
        const QVariant none;
        // The last one, keep, is a default-made and thus invalid QColor: it stands for a row that
        // keeps the grid's own colours.
        const QColor yellow(250, 234, 180), orange(255, 128, 64), green(133, 205, 129),
            blue(184, 238, 245), pink(255, 174, 201), red(235, 87, 87), keep;
        QTest::newRow("state 1 far") << QVariant(1) << 400 << none << 2 << false << yellow;
        QTest::newRow("state 2 far") << QVariant(2) << 400 << none << 2 << false << orange;
        QTest::newRow("state 3 far") << QVariant(3) << 400 << none << 2 << false << green;
        QTest::newRow("state 4 far") << QVariant(4) << 400 << none << 2 << false << blue;
        // With period 2 an end 45 days ahead counts as near, while the 400 days of the rows above
        // do not.
        QTest::newRow("state 1, 45 days ahead, period 2")
            << QVariant(1) << 45 << none << 2 << false << pink;
        // State 2 ignores a near end, but not a passed one: ended one day ago it turns red, as a
        // later row shows.
        QTest::newRow("state 2 keeps its colour")
            << QVariant(2) << 45 << none << 2 << false << orange;
        // Past its end a case is overdue however long ago, unless all is accepted.
        QTest::newRow("state 1 ended 100 days ago: overdue")
            << QVariant(1) << -100 << none << 2 << false << red;
        QTest::newRow("state 1 ended 60 days ago: overdue")
            << QVariant(1) << -60 << none << 2 << false << red;
        QTest::newRow("state 2 ended: overdue") << QVariant(2) << -1 << none << 2 << false << red;
        // An end today is near, not overdue, even with period 0: state 3 turns pink below, while
        // state 4 stays blue before and after its end.
        QTest::newRow("state 4, today, period 0") << QVariant(4) << 0 << none << 0 << false << blue;
        QTest::newRow("state 4 ended: «Принято»")
            << QVariant(4) << -60 << none << 2 << false << blue;
        QTest::newRow("state 3, today, period 0") << QVariant(3) << 0 << none << 0 << false << pink;
        // This is the text of kNoDate. Read as a real date it would be long past and turn the row
        // red; it must count as no date, even with period 255.
        QTest::newRow("no date 30.12.1899")
            << QVariant(1) << 0 << QVariant(u"30.12.1899"_qs) << 255 << false << yellow;
        QTest::newRow("no state colour, far") << QVariant(7) << 400 << none << 2 << false << keep;
        // A missing state does not switch the alert off: ten days before the end the row is still
        // pink.
        QTest::newRow("NULL state within") << QVariant() << 10 << none << 2 << false << pink;
        QTest::newRow("selected overrides the alert")
            << QVariant(1) << 45 << none << 2 << true << keep;
        QTest::newRow("selected overrides the state")
            << QVariant(3) << 400 << none << 2 << true << keep;
        // This variant is valid but holds a null string, unlike none, which is invalid. The test
        // therefore passes it on as it is instead of working out a date from endInDays.
        QTest::newRow("NULL end date")
            << QVariant(1) << 0 << QVariant(QMetaType(QMetaType::QString)) << 255 << false
            << yellow;
        // This is the text of kEndless: an IPRA without end can be neither near its end nor
        // overdue.
        QTest::newRow("without end 01.01.0001")
            << QVariant(1) << 0 << QVariant(u"01.01.0001"_qs) << 255 << false << yellow;
        // There is no 31 February, so the text gives no date and the state colour stays.
        QTest::newRow("not a date")
            << QVariant(3) << 0 << QVariant(u"31.02.2020"_qs) << 255 << false << green;
    }
    void caseRowColours() {
        QFETCH(QVariant, state);
        QFETCH(int, endInDays);
        QFETCH(QVariant, endText);
        QFETCH(int, period);
        QFETCH(bool, selected);
        QFETCH(QColor, background);
        // A fixed day instead of the current one, so that the results do not depend on when the
        // test runs.
        const Day today = d(2024, 6, 15);
        const QVariant end = endText.isValid() ? endText : QVariant(text(today + endInDays));
        const RowColours c = CaseRowColours(state, end, selected, today, period);
        QCOMPARE(c.background, background);
        // Coloured rows get black text; the others keep the grid's.
        QCOMPARE(c.foreground, background.isValid() ? QColor(Qt::black) : QColor());
    }

    // A reviewer's list may hold an IPRA nobody is responsible for yet: its own colour,
    // unless its end is near or past.
    void undistributedCaseRow() {
        // The last argument tells whether someone is responsible. With false, the far end gives
        // the grey of an undistributed case and an end one day ago still gives red; with true, the
        // usual colour of state 1 returns.
        const Day today = d(2024, 6, 15);
        QCOMPARE(CaseRowColours(1, text(today + 400), false, today, 2, false).background,
                 QColor(214, 214, 224));
        QCOMPARE(CaseRowColours(1, text(today - 1), false, today, 2, false).background,
                 QColor(235, 87, 87));
        QCOMPARE(CaseRowColours(1, text(today + 400), false, today, 2, true).background,
                 QColor(250, 234, 180));
    }

    // A document always gives four lines, even when its fields are empty, and a missing date is
    // written as 30.12.1899 instead of being left out.
    void documentLines() {
        const auto owner =
            doc(u"Паспорт"_qs, u"34 05"_qs, u"123456"_qs, u"ОВД г. Костромы"_qs, d(2005, 3, 9));
        QCOMPARE(OwnerDocumentLines(*owner),
                 (QStringList{u"Паспорт"_qs, u"Серия: 34 05 Номер: 123456"_qs,
                              u"Выдан ОВД г. Костромы"_qs, u"Дата выдачи 09.03.2005"_qs}));
        // Empty series and number still give the second line.
        const auto bare = doc(u"Свидетельство"_qs, {}, {}, {}, kNoDate);
        QCOMPARE(OwnerDocumentLines(*bare),
                 (QStringList{u"Свидетельство"_qs, u"Серия:  Номер: "_qs, u"Выдан "_qs,
                              u"Дата выдачи 30.12.1899"_qs}));
        TPerson person;
        person.AddDocument(doc(u"А"_qs, u"1"_qs, u"2"_qs, u"Б"_qs, d(2001, 1, 1)));
        person.AddDocument(doc(u"В"_qs, u"3"_qs, u"4"_qs, u"Г"_qs, d(2002, 2, 2)));
        const QStringList both = OwnerDocumentsText(person);
        QCOMPARE(both.size(), 8);
        QCOMPARE(both[4], u"В"_qs);
    }

    // Each address ends in a "---" line, and a missing phone keeps its label. Type 4 has no
    // caption of its own, so its number is shown instead.
    void addressLines_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QStringList>("lines");
        const QString full = u"г. Кострома, ул. Советская, д. 1"_qs;
        QTest::newRow("1") << 1 << u"111"_qs
                           << QStringList{u"Адрес места жительства"_qs, full, u"Телефон: 111"_qs,
                                          u"---"_qs};
        QTest::newRow("2 without phone")
            << 2 << QString()
            << QStringList{u"Адрес места пребывания (при отсутствии места жительства)"_qs, full,
                           u"Телефон: "_qs, u"---"_qs};
        QTest::newRow("3") << 3 << u"2"_qs
                           << QStringList{
                                  u"Адрес фактического проживания (при отсутствии места "
                                  "жительства)"_qs,
                                  full, u"Телефон: 2"_qs, u"---"_qs};
        QTest::newRow("5") << 5 << u"5"_qs
                           << QStringList{u"Адрес места постоянной регистрации"_qs, full,
                                          u"Телефон: 5"_qs, u"---"_qs};
        QTest::newRow("4, not defined")
            << 4 << u"4"_qs << QStringList{u"Адрес (тип 4)"_qs, full, u"Телефон: 4"_qs, u"---"_qs};
    }
    void addressLines() {
        QFETCH(int, type);
        QFETCH(QString, phone);
        QFETCH(QStringList, lines);
        const auto a = address(type, u"г. Кострома, ул. Советская, д. 1"_qs, phone);
        QCOMPARE(AddressLines(*a), lines);
        TPerson person;
        person.AddAddress(address(type, u"г. Кострома, ул. Советская, д. 1"_qs, phone));
        person.AddAddress(address(1, u"Другой"_qs, phone));
        // The person's text must be the lines of the addresses in the order they were added: the
        // first four belong to the tested type, the other four to the second address.
        QCOMPARE(OwnerAddressesText(person).mid(0, 4), lines);
        QCOMPARE(OwnerAddressesText(person).size(), 8);
    }

    // A representative's document takes one line where an owner's takes four. An empty series
    // keeps its label, which gives "cерия: ;" in the second document below.
    void representativeDocumentLine() {
        const auto p = doc(u"P"_qs, u"12"_qs, u"34"_qs, u"X"_qs, d(2003, 2, 1));
        QCOMPARE(RepresentativeDocumentLine(*p),
                 u"P; cерия: 12; номер: 34; выдан X, 01.02.2003"_qs);
        // "cерия" begins with a Latin c, as the line has always been written.
        QCOMPARE(RepresentativeDocumentLine(*p).at(3), QChar(u'c'));
        TPerson r;
        r.AddDocument(doc(u"P"_qs, u"12"_qs, u"34"_qs, u"X"_qs, d(2003, 2, 1)));
        r.AddDocument(doc(u"Доверенность"_qs, {}, u"7"_qs, u"Нотариус"_qs, d(2020, 5, 6)));
        QCOMPARE(RepresentativeDocumentsText(r),
                 (QStringList{u"P; cерия: 12; номер: 34; выдан X, 01.02.2003"_qs,
                              u"Доверенность; cерия: ; номер: 7; выдан Нотариус, 06.05.2020"_qs}));
    }

    // CaseFullName trims each part and joins them with single spaces. An empty patronymic still
    // gets its space, so "Ли Мин " ends in one, and a comparison with this text elsewhere must
    // allow for it.
    void namesAndPeriods() {
        QCOMPARE(CaseFullName(u" Иванов "_qs, u"Иван  "_qs, u"  Иванович"_qs),
                 u"Иванов Иван Иванович"_qs);
        QCOMPARE(CaseFullName(u"Ли"_qs, u"Мин"_qs, QString()), u"Ли Мин "_qs);
        // «Бессрочно» needs both a missing start and an endless end. With a real start the endless
        // end is written out as 01.01.0001, and two missing dates are written as dates.
        QCOMPARE(PeriodText(kNoDate, kEndless), u"Бессрочно"_qs);
        QCOMPARE(PeriodText(d(2020, 3, 1), d(2020, 12, 31)), u"01.03.2020-31.12.2020"_qs);
        QCOMPARE(PeriodText(d(2020, 3, 1), kEndless), u"01.03.2020-01.01.0001"_qs);
        QCOMPARE(PeriodText(kNoDate, kNoDate), u"30.12.1899-30.12.1899"_qs);
    }

    // The expected list holds each message with the date it sets, in the order applied: a later
    // rule checks the date already corrected by the earlier one.
    void dateCorrections_data() {
        QTest::addColumn<Day>("from");
        QTest::addColumn<Day>("to");
        QTest::addColumn<Day>("issue");
        QTest::addColumn<Day>("entered");
        QTest::addColumn<QList<DateCorrection>>("corrections");
        const Day mar1 = d(2020, 3, 1), dec31 = d(2020, 12, 31), feb15 = d(2020, 2, 15),
                  feb1 = d(2020, 2, 1);
        QTest::newRow("in range") << mar1 << dec31 << feb15 << d(2020, 6, 1)
                                  << QList<DateCorrection>{};
        QTest::newRow("after the period")
            << mar1 << dec31 << feb15 << d(2021, 1, 1) << QList<DateCorrection>{{kTo, dec31}};
        // 20 February is after the issue date of 15 February but before the start on 1 March, so
        // one correction is enough.
        QTest::newRow("before the period")
            << mar1 << dec31 << feb15 << d(2020, 2, 20) << QList<DateCorrection>{{kFrom, mar1}};
        // 10 January is first moved to the start, 1 February. That is still before the issue date,
        // so it is moved again to 15 February, which lies inside the period.
        QTest::newRow("period start, then the issue date")
            << feb1 << dec31 << feb15 << d(2020, 1, 10)
            << QList<DateCorrection>{{kFrom, feb1}, {kIssue, feb15}};
        QTest::newRow("before the issue date inside the period")
            << feb1 << dec31 << feb15 << d(2020, 2, 10) << QList<DateCorrection>{{kIssue, feb15}};
        // The limits belong to the period: a date equal to the start needs no correction.
        QTest::newRow("the limits themselves")
            << mar1 << dec31 << feb15 << mar1 << QList<DateCorrection>{};
        // An endless end removes the upper limit, so even 2099 passes. The next row shows that the
        // start is still checked.
        QTest::newRow("without end: no PeriodTo")
            << kNoDate << kEndless << feb15 << d(2099, 1, 1) << QList<DateCorrection>{};
        QTest::newRow("started, without end")
            << mar1 << kEndless << feb15 << d(2020, 1, 1) << QList<DateCorrection>{{kFrom, mar1}};
        // A missing end date switches off the check of the start as well: 20 February is before 1
        // March and stays. The issue date is still checked, as the next row shows.
        QTest::newRow("no end date: no period checks")
            << mar1 << kNoDate << feb15 << d(2020, 2, 20) << QList<DateCorrection>{};
        QTest::newRow("no end date, before the issue date")
            << mar1 << kNoDate << feb15 << d(2020, 1, 1) << QList<DateCorrection>{{kIssue, feb15}};
        // Contradictory limits end after each rule has corrected once.
        QTest::newRow("period ending before it starts")
            << dec31 << mar1 << kNoDate << d(2020, 6, 1)
            << QList<DateCorrection>{{kFrom, dec31}, {kTo, mar1}};
        // 10 February lies in the period but before the issue date, so it goes to 31 December and
        // from there back to the period's end, 1 March.
        QTest::newRow("issued after the period ended")
            << feb1 << mar1 << dec31 << d(2020, 2, 10)
            << QList<DateCorrection>{{kIssue, dec31}, {kTo, mar1}};
    }
    void dateCorrections() {
        QFETCH(Day, from);
        QFETCH(Day, to);
        QFETCH(Day, issue);
        QFETCH(Day, entered);
        QFETCH(QList<DateCorrection>, corrections);
        QCOMPARE(DateCorrections(entered, {from, to, issue}), corrections);
    }

    // Level 0 edits an event until it is sent, level 8 only one in state "2", level 10 in every
    // state listed; levels 5 and 3 edit none.
    void editRights_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("editable");
        const QList<std::pair<int, QList<bool>>> table = {
            // new, "0", "1", "2", "3"
            {0, {true, true, true, false, false}},    {5, {false, false, false, false, false}},
            {8, {false, false, false, true, false}},  {10, {true, true, true, true, true}},
            {3, {false, false, false, false, false}},
        };
        const QStringList states = {QString(), u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs};
        // Makes one row for each pair of level and state. rights[s] belongs to states[s], so a new
        // state must be added at the same place in both lists; the empty string stands for a new
        // event.
        for (const auto& [level, rights] : table)
            for (int s = 0; s < states.size(); ++s)
                QTest::addRow("level %d, state '%s'", level, qPrintable(states[s]))
                    << level << states[s] << rights[s];
    }
    void editRights() {
        QFETCH(int, level);
        QFETCH(QString, state);
        QFETCH(bool, editable);
        QCOMPARE(MayEditEvent(level, state), editable);
    }

    // The closing state is what «Закрыть/отправить» or «Принять» gives an event: 2 at level 0, 3
    // at level 8. Levels 5 and 10 give 0.
    void levelRules_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("closing");
        QTest::addColumn<bool>("deletes");
        QTest::addColumn<bool>("boxes");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("close");
        // The state «Сохранить» (or «Отклонить») leaves an event of state 0, 1, 2, 3 in:
        // only the reviewer's save of a sent event changes it, to returned.
        QTest::addColumn<QList<int>>("saved");
        QTest::newRow("0") << 0 << 2 << true << false << u"Сохранить"_qs << u"Закрыть/отправить"_qs
                           << QList<int>{0, 1, 2, 3};
        QTest::newRow("5") << 5 << 0 << true << true << u"Сохранить"_qs << u"Закрыть/отправить"_qs
                           << QList<int>{0, 1, 2, 3};
        // The third number is the return of an event: saving state 2 gives 1, which level 0 may
        // edit again by the table of editRights. The other states stay as they are.
        QTest::newRow("8") << 8 << 3 << false << true << u"Отклонить"_qs << u"Принять"_qs
                           << QList<int>{0, 1, 1, 3};
        QTest::newRow("10") << 10 << 0 << true << true << u"Сохранить"_qs << u"Закрыть/отправить"_qs
                            << QList<int>{0, 1, 2, 3};
    }
    void levelRules() {
        QFETCH(int, level);
        QFETCH(int, closing);
        QFETCH(bool, deletes);
        QFETCH(bool, boxes);
        QFETCH(QString, save);
        QFETCH(QString, close);
        QFETCH(QList<int>, saved);
        QCOMPARE(ClosingState(level), closing);
        QCOMPARE(MayDeleteEvent(level), deletes);
        QCOMPARE(ModeBoxesEnabled(level, true), boxes);
        // The second argument can switch the boxes off at every level tested, also where the level
        // alone would allow them.
        QVERIFY(!ModeBoxesEnabled(level, false));
        // The captions come as UTF-16 text and are turned into a QString for the comparison.
        QCOMPARE(QString::fromUtf16(SaveCaption(level)), save);
        QCOMPARE(QString::fromUtf16(CloseCaption(level)), close);
        QList<int> after;
        // The index into the expected list is the state before saving, so the loop must run from 0
        // to 3 in this order.
        for (int state = 0; state <= 3; ++state)
            after << SavedState(level, state);
        QCOMPARE(after, saved);
    }

    // Name, date and executor are required one by one, while the result is met by either the
    // picked or the typed one. Text of blanks and line breaks counts as empty.
    void requiredFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("executor");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("resultText");
        QTest::addColumn<bool>("filled");
        const QString n = u"ЛФК"_qs, dt = u"01.06.2020"_qs, ex = u"ГБ № 1"_qs, r = u"Выполнено"_qs,
                      rt = u"Выполнено в полном объёме"_qs;
        QTest::newRow("all") << n << dt << ex << r << rt << true;
        QTest::newRow("typed result only") << n << dt << ex << QString() << rt << true;
        QTest::newRow("picked result only") << n << dt << ex << r << QString() << true;
        QTest::newRow("no result") << n << dt << ex << QString() << QString() << false;
        QTest::newRow("no name") << QString() << dt << ex << r << rt << false;
        QTest::newRow("no date") << n << QString() << ex << r << rt << false;
        QTest::newRow("no executor") << n << dt << QString() << r << rt << false;
        QTest::newRow("blank name") << u"   "_qs << dt << ex << r << rt << false;
        QTest::newRow("blank result") << n << dt << ex << QString() << u" \n "_qs << false;
    }
    void requiredFields() {
        QFETCH(QString, name);
        QFETCH(QString, date);
        QFETCH(QString, executor);
        QFETCH(QString, result);
        QFETCH(QString, resultText);
        QFETCH(bool, filled);
        // The fields go in by position, and the five are strings alike: a swapped pair would still
        // compile.
        QCOMPARE(RequiredFieldsFilled({name, date, executor, result, resultText}), filled);
    }
};

// The functions tested take plain values, so no fixture is built, and the slots can run alone or
// in any order.
QTEST_MAIN(TestOrgIpraLogic)
#include "test_orgipra_logic.moc"
