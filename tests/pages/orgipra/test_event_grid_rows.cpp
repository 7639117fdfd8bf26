/*
 * Checks how stored events become the text rows of a grid, and how a cell of such a row is
 * coloured and aligned. The fixed name and id lists below go in as lookups, EventRow or EventRows
 * turns ids into shown text, and the state text of a row is what the colour functions take. A slot
 * whose name ends in _data fills the table for the slot of the same name without that ending,
 * which reads it with QFETCH. The cases share constants alone, so they can run in any order.
 */
#include "pages/orgipra/event_cell_delegate.h"
#include "pages/orgipra/event_grid_rows.h"
#include "pages/orgipra/id_lookup.h"
#include "pages/state_colours.h"
#include "records/event_detail.h"
#include "records/event_types.h"

#include <QPalette>
#include <QTest>

using namespace korvel;

// Lets a QList<int> be a column of a test table, since addColumn and QFETCH pass values through
// Qt's meta-type system.
Q_DECLARE_METATYPE(QList<int>)

namespace {

const QStringList kDicNames = {u"ЛФК"_qs, u"Массаж"_qs, u"ФТЛ"_qs, u"ЛФК (ст.)"_qs};
// Runs parallel to kDicNames: an id belongs to the name at the same position. Id 1 stands at
// positions 0 and 3, so a lookup of 1 shows which match wins.
const QList<int> kDicIds = {1, 2, 3, 1};
const QStringList kExNames = {u"ГБ № 1"_qs, u"ОКБ"_qs};
// The ids do not follow the order of the names: id 1 is «ОКБ», the second entry. Counting ids as
// places in the list would give «ГБ № 1».
const QList<int> kExIds = {2, 1};
const QStringList kResNames = {u"Выполнено"_qs, u"Отказ"_qs};
// The ids have a gap: 3 is the second of two entries, so an id used as a position would run past
// the texts.
const QList<int> kResIds = {1, 3};

EventGridLookups lookups() {
    return {{kDicNames, kDicIds}, {kExNames, kExIds}, {kResNames, kResIds}};
}

// Dictionary, executor and result stay at their defaults; the state is narrowed to quint8, so it
// must fit 0 to 255.
std::unique_ptr<TEventDetail> makeEvent(int id, int type, int subtype, int state = 0) {
    auto e = std::make_unique<TEventDetail>(10, type, subtype);
    e->id = id;
    e->state = quint8(state);
    e->name = u"Событие %1"_qs.arg(id);
    return e;
}

// Keeps the row order, so comparing the result checks the order of the rows as well as which were
// chosen.
QStringList idsOf(const QList<EventGridRow>& rows) {
    QStringList out;
    for (const EventGridRow& r : rows)
        out << r[kColId];
    return out;
}

}  // namespace

class TestEventGridRows : public QObject {
    Q_OBJECT

  private slots:
    void typeToPage_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("2") << 2 << 0 << u"Медицинская реабилитация"_qs;
        QTest::newRow("3") << 3 << 1 << u"Реконструктивная хирургия"_qs;
        QTest::newRow("4") << 4 << 2 << u"Протезирование, ортезирование"_qs;
        QTest::newRow("99") << 99 << 3 << u"Санаторно-курортное лечение"_qs;
    }
    // The mapping must hold both ways: type 99 gives page 3 and page 3 gives type 99. The caption
    // is asked by page, not by type.
    void typeToPage() {
        QFETCH(int, type);
        QFETCH(int, page);
        QFETCH(QString, caption);
        QCOMPARE(PageOfType(type), page);
        QCOMPARE(TypeOfPage(page), type);
        QCOMPARE(TypeCaption(page), caption);
    }
    // The two directions report failure differently: -1 for a type without a page, 0 for a page
    // without a type. Pages run from 0 to 3, so -1 and 4 are the nearest values outside.
    void foreignTypesHaveNoPage() {
        for (int type : {0, 1, 5, 34, 98, 100})
            QCOMPARE(PageOfType(type), -1);
        QCOMPARE(TypeOfPage(-1), 0);
        QCOMPARE(TypeOfPage(4), 0);
    }

    // With key 4 in {4, 4, 9, 4, 2} the answer is 3, the last place it occurs. Key 0 is searched
    // like any other, and -1 means not found.
    void indexOfIdTakesTheLastMatch_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("index");
        QTest::newRow("single") << QList<int>{5, 6, 7} << 6 << 1;
        QTest::newRow("twice") << QList<int>{1, 2, 3, 1} << 1 << 3;
        QTest::newRow("three times") << QList<int>{4, 4, 9, 4, 2} << 4 << 3;
        QTest::newRow("missing") << QList<int>{1, 2} << 8 << -1;
        QTest::newRow("empty") << QList<int>{} << 1 << -1;
        QTest::newRow("zero is a key too") << QList<int>{0, 3} << 0 << 0;
    }
    void indexOfIdTakesTheLastMatch() {
        QFETCH(QList<int>, ids);
        QFETCH(int, key);
        QFETCH(int, index);
        QCOMPARE(IndexOfId(ids, key), index);
    }

    // A known id wins and gives its list text. Otherwise the typed text is shown, and with none
    // typed the result depends on the id: 0 gives an empty string, the unknown 42 gives a dash, so
    // a lost reference stays visible.
    void shownText_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("from the list") << 2 << QString() << u"Массаж"_qs;
        QTest::newRow("last of two") << 1 << QString() << u"ЛФК (ст.)"_qs;
        QTest::newRow("typed") << 0 << u"Беседа"_qs << u"Беседа"_qs;
        QTest::newRow("typed, empty") << 0 << QString() << QString();
        QTest::newRow("unknown id, typed text") << 42 << u"Старое имя"_qs << u"Старое имя"_qs;
        QTest::newRow("unknown id, nothing typed") << 42 << QString() << u"—"_qs;
        QTest::newRow("negative id is typed") << -1 << u"Беседа"_qs << u"Беседа"_qs;
    }
    void shownText() {
        QFETCH(int, id);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(ShownText({kDicNames, kDicIds}, id, typed), shown);
    }
    void shownTextNeverReadsPastTheTexts() {
        // More ids than texts: the id found has no text, which is no name either.
        const QStringList texts = {u"один"_qs};
        const QList<int> ids = {1, 2};
        QCOMPARE(ShownText({texts, ids}, 2, QString()), u"—"_qs);
    }

    // Each source of text occurs once: dictionary id 3 is found at position 2 («ФТЛ»), executor id
    // 0 falls back to the typed name, and result id 3 is found at position 1 («Отказ»).
    void eventRowColumns() {
        TEventDetail e(10, 2, 1);
        e.id = 77;
        e.dictionaryId = 3;
        e.name = QString();
        e.executorId = 0;
        e.executorName = u"Частная клиника"_qs;
        e.resultId = 3;
        e.doneDate = dayOfDate(QDate(2021, 3, 5));
        e.state = 2;
        const EventGridRow row = EventRow(e, lookups());
        QCOMPARE(row[kColId], u"77"_qs);
        QCOMPARE(row[kColName], u"ФТЛ"_qs);
        QCOMPARE(row[kColExecutor], u"Частная клиника"_qs);
        QCOMPARE(row[kColResult], u"Отказ"_qs);
        QCOMPARE(row[kColDate], u"05.03.2021"_qs);
        QCOMPARE(row[kColState], u"2"_qs);
        QVERIFY(!IsAddEventRow(row));
    }
    // No dictionary id, result id, date or state is set here, so the defaults are tested too: the
    // date cell is empty, while the state cell still reads "0".
    void eventRowTypedValuesAndEmptyDate() {
        TEventDetail e(10, 3, 0);
        e.id = 5;
        e.name = u"Консультация хирурга"_qs;
        e.executorId = 1;
        e.resultText = u"Рекомендована операция"_qs;
        const EventGridRow row = EventRow(e, lookups());
        QCOMPARE(row[kColName], u"Консультация хирурга"_qs);
        QCOMPARE(row[kColExecutor], u"ОКБ"_qs);
        QCOMPARE(row[kColResult], u"Рекомендована операция"_qs);
        QCOMPARE(row[kColDate], QString());
        QCOMPARE(row[kColState], u"0"_qs);
    }
    void addRow() {
        const EventGridRow row = AddEventRow();
        QCOMPARE(row[kColName], u"Добавить мероприятие..."_qs);
        for (int c : {kColId, kColExecutor, kColResult, kColDate, kColState})
            QVERIFY(row[size_t(c)].isEmpty());
        QVERIFY(IsAddEventRow(row));
    }

    // std::nullopt asks for every subtype, while 0 is a real filter that matches subtype 0 alone;
    // no event here has it, so that list is empty. The events' states differ and do not affect the
    // choice.
    void rowsByTypeAndSubtype() {
        std::vector<std::unique_ptr<TEventDetail>> events;
        events.push_back(makeEvent(3, 2, 1));
        events.push_back(makeEvent(4, 3, 5));
        events.push_back(makeEvent(7, 2, 2, 3));
        events.push_back(makeEvent(9, 2, 1, 1));
        events.push_back(makeEvent(12, 99, 9));
        QCOMPARE(idsOf(EventRows(events, 2, std::nullopt, lookups())),
                 (QStringList{u"3"_qs, u"7"_qs, u"9"_qs}));
        QCOMPARE(idsOf(EventRows(events, 2, 1, lookups())), (QStringList{u"3"_qs, u"9"_qs}));
        QCOMPARE(idsOf(EventRows(events, 2, 0, lookups())), QStringList{});
        QCOMPARE(idsOf(EventRows(events, 4, std::nullopt, lookups())), QStringList{});
        QCOMPARE(idsOf(EventRows(events, 99, 9, lookups())), QStringList{u"12"_qs});
    }

    void stateColours_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("0") << u"0"_qs << QColor(250, 234, 180);
        QTest::newRow("1") << u"1"_qs << QColor(255, 128, 64);
        QTest::newRow("2") << u"2"_qs << QColor(133, 205, 129);
        QTest::newRow("3") << u"3"_qs << QColor(184, 238, 245);
    }
    void stateColours() {
        QFETCH(QString, state);
        QFETCH(QColor, colour);
        // The colour is an optional, so it must be known to hold a value before the next line
        // dereferences it.
        QVERIFY(EventStateColour(state));
        QCOMPARE(*EventStateColour(state), colour);
        // IPRA states are numbered one higher than event states for the same colour: event "0"
        // matches IPRA 1, event "3" matches IPRA 4.
        QVERIFY(IpraStateColour(state.toInt() + 1));
        QCOMPARE(*IpraStateColour(state.toInt() + 1), colour);
        QPalette palette;
        palette.setColor(QPalette::Base, Qt::white);
        QCOMPARE(EventCellBrush(u"15"_qs, state, palette), colour);
        // A row without id (the add row, an empty row) stays white whatever its state.
        QCOMPARE(EventCellBrush(QString(), state, palette), QColor(Qt::white));
    }
    void otherStatesKeepTheGridColour() {
        QPalette palette;
        palette.setColor(QPalette::Base, QColor(1, 2, 3));
        // The state is matched as text: "00" would be 0 as a number, yet it gets no colour.
        // Without a state colour the brush falls back to the palette's base, here the recognisable
        // (1, 2, 3).
        for (const QString& s : {u"4"_qs, u""_qs, u"00"_qs, u"-1"_qs}) {
            QVERIFY(!EventStateColour(s));
            QCOMPARE(EventCellBrush(u"15"_qs, s, palette), QColor(1, 2, 3));
        }
        QVERIFY(!IpraStateColour(0));
        QVERIFY(!IpraStateColour(6));
        // The state past the events' four is a closed IPRA's, with a colour of its own; an
        // event has no such state.
        QCOMPARE(IpraStateColour(kClosedState), std::optional(MarkColour(IpraMark::Closed)));
        QCOMPARE(DeadlineColour(), QColor(255, 174, 201));
    }

    void alignment() {
        QCOMPARE(EventCellAlignment(kColName), Qt::AlignLeft);
        QCOMPARE(EventCellAlignment(kColExecutor), Qt::AlignLeft);
        QCOMPARE(EventCellAlignment(kColResult), Qt::AlignHCenter);
        QCOMPARE(EventCellAlignment(kColDate), Qt::AlignHCenter);
    }
};

// Supplies main() with an application object. The moc file included after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestEventGridRows)
#include "test_event_grid_rows.moc"
