/*
 * Checks on a test database how the event dictionary is read into the shared lists DictionaryNames
 * and DictionaryIds, how names and executors of stored events are collected, and how a typed name
 * is added after a question. The two lists run in parallel: an id belongs to the name at the same
 * index. One database and one Tdm serve all tests, and rows written by one test stay for the next.
 * Tests therefore compare counts before and after, or use a type and subtype that the others leave
 * alone. A DialogScript gives the answers, which must be queued before the call that asks.
 */
#include "data/dm.h"
#include "data/errors.h"
#include "harness/test_database.h"
#include "pages/orgipra/event_dictionary.h"
#include "platform/dialogs.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

namespace {

const QString kAsk = u"Добавить мероприятие в справочник?"_qs;

}  // namespace

class TestEventDictionary : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Built from the settings of db_, so it is made after it and released before it. The tests
    // look at its queries after a load to see that they were closed again.
    std::unique_ptr<Tdm> dm_;

    int dictionaryRows() { return db_->count(u"rhb_dic"_qs); }
    int linkRows() { return db_->count(u"k_ev_dic"_qs); }
    // Stores an event with the given type, subtype, typed name and executor; the other columns are
    // fixed. The last arg() takes both texts at once, so a % sign within the name is not taken for
    // a placeholder when the executor is filled in.
    void usedEvent(int type, int subtype, const QString& name, const QString& exname) {
        db_->exec(
            u"insert into k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, "
            "resdesc, note, dt, state, dicid) values (%1, %2, %3, '%4', 0, '%5', 0, '', "
            "'', '2020-01-01', 0, 0)"_qs.arg(prgId_)
                .arg(type)
                .arg(subtype)
                .arg(name, exname));
    }
    // The prg row that usedEvent hangs its events on, inserted once in initTestCase.
    int prgId_ = 0;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
        prgId_ = db_->scalar(u"insert into prg (mseid) values ('dictionary-test') returning id"_qs)
                     .toInt();
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }
    // Runs before each test, so no test sees a list loaded by the one before.
    void init() { ReleaseDictionary(); }

    void wholeDictionaryByFullNameWithEveryLink() {
        LoadDictionary();
        // The demo links entry 1 (ЛФК) twice; it appears once per link.
        const int rows = db_->scalar(u"select count(*) from kv_rhb_dic"_qs).toInt();
        // Compared with the row count of the view and not of rhb_dic, because an entry with two
        // links has to appear twice. Qt runs the slots in the order they are declared, so this
        // test sees the dictionary before others add entries such as Alpha, which could sort ahead
        // of ЛФК.
        QCOMPARE(DictionaryNames.size(), rows);
        QCOMPARE(DictionaryIds.size(), rows);
        QCOMPARE(DictionaryNames.first(), u"ЛФК"_qs);  // Лечебная физкультура comes first
        QCOMPARE(DictionaryNames.count(u"ЛФК"_qs), 2);
        QCOMPARE(DictionaryIds.count(1), 2);
        QVERIFY(!dm_->adoqEvDic.isOpen());
    }

    void typedDictionaryOrderedByFullNameShowingShortNames() {
        // The full names and short names sort in opposite ways: Alpha comes before Beta, but its
        // zeta after eta. The expected zeta, eta can thus only come from ordering by full name.
        // The blanks around eta are stored on purpose and must be gone in the list.
        const int beta = db_->scalar(
                                u"insert into rhb_dic (name, shname) values ('Beta', "
                                "'  eta ') returning id"_qs)
                             .toInt();
        const int alpha = db_->scalar(
                                 u"insert into rhb_dic (name, shname) values ('Alpha', "
                                 "'zeta') returning id"_qs)
                              .toInt();
        // Alpha is linked to both subtypes and Beta to subtype 0 only, so the load for (3, 5) must
        // give one name.
        db_->exec(
            u"insert into k_ev_dic (type, subtype, evnt) values (3, 0, %1), (3, 0, %2), "
            "(3, 5, %2)"_qs.arg(beta)
                .arg(alpha));
        LoadTypedDictionary(3, 0);
        QCOMPARE(DictionaryNames, (QStringList{u"zeta"_qs, u"eta"_qs}));
        QCOMPARE(DictionaryIds, (QList<int>{alpha, beta}));
        LoadTypedDictionary(3, 5);
        QCOMPARE(DictionaryNames, QStringList{u"zeta"_qs});
        // No links exist for this subtype. Both lists must end up empty instead of keeping zeta
        // from the load before.
        LoadTypedDictionary(3, 77);
        QVERIFY(DictionaryNames.isEmpty());
        QVERIFY(DictionaryIds.isEmpty());
        QVERIFY(!dm_->adoqEvDicTyped.isOpen());
    }

    void usedNamesAsStoredForTheirKey() {
        QVERIFY(LoadUsedNames(4, 8).isEmpty());
        // The trailing blank must come back as stored, and the two equal rows must give one name.
        usedEvent(4, 8, u"Подбор обуви "_qs, QString());
        usedEvent(4, 8, u"Подбор обуви "_qs, QString());
        usedEvent(4, 8, u"Ремонт протеза"_qs, QString());
        // These two rows share only the type or only the subtype with (4, 8), so a filter on one
        // of them alone would let a wrong name in.
        usedEvent(4, 7, u"Другой подтип"_qs, QString());
        usedEvent(2, 8, u"Другой тип"_qs, QString());
        usedEvent(4, 8, QString(), QString());  // a dictionary name leaves name empty
        QStringList names = LoadUsedNames(4, 8);
        // Sorted here because the test expects no particular order from LoadUsedNames.
        names.sort();
        QCOMPARE(names, (QStringList{u"Подбор обуви "_qs, u"Ремонт протеза"_qs}));
        QVERIFY(!dm_->adoqEvNmUsed.isOpen());
    }

    void usedExecutorsAlphabetically() {
        // Stored in reverse alphabetical order and under different types, so neither insertion
        // order nor a filter by type could pass.
        usedEvent(2, 1, QString(), u"Частная клиника «Здоровье»"_qs);
        usedEvent(3, 5, QString(), u"Ассоциация врачей"_qs);
        usedEvent(3, 5, QString(), u"Ассоциация врачей"_qs);
        const QStringList executors = LoadUsedExecutors();
        QCOMPARE(executors.count(u"Ассоциация врачей"_qs), 1);
        QVERIFY(executors.indexOf(u"Ассоциация врачей"_qs) <
                executors.indexOf(u"Частная клиника «Здоровье»"_qs));
        // Events with an empty executor are in the table from the test before; they must not put a
        // blank line in the list.
        QVERIFY(!executors.contains(QString()));
        QVERIFY(!dm_->adoqEvExec.isOpen());
    }

    void addTypedNameIsOfferedNextTime() {
        const int before = dictionaryRows();
        DialogScript script;
        script.answerYes();
        QVERIFY(AddTypedName(nullptr, u"Подгонка гильзы"_qs, true, 4, 12));
        QCOMPARE(script.texts(DialogScript::Kind::Question), QStringList{kAsk});
        QVERIFY(script.texts(DialogScript::Kind::Refusal).isEmpty());
        QCOMPARE(dictionaryRows(), before + 1);
        // The typed text serves as both full and short name, so the search asks for it in both
        // columns.
        const int id = db_->scalar(
                              u"select id from rhb_dic where name='Подгонка гильзы' and "
                              "shname='Подгонка гильзы'"_qs)
                           .toInt();
        QCOMPARE(db_->scalar(u"select count(*) from k_ev_dic where type=4 and subtype=12 and "
                             "evnt=%1"_qs.arg(id))
                     .toInt(),
                 1);
        // Read back through the loader, as the next opening of the list would do; nothing else is
        // linked to (4, 12), so the new entry stands alone.
        LoadTypedDictionary(4, 12);
        QCOMPARE(DictionaryNames, QStringList{u"Подгонка гильзы"_qs});
        QCOMPARE(DictionaryIds, QList<int>{id});
    }

    void linkTakesTheEntryJustInsertedNotTheHighestId() {
        // An entry with a higher id than the next one the table hands out, as another
        // workstation's or an imported row could have.
        db_->exec(
            u"insert into rhb_dic (id, name, shname) values (5000, 'Чужая запись', "
            "'Чужая')"_qs);
        DialogScript script;
        script.answerYes();
        QVERIFY(AddTypedName(nullptr, u"Своя запись"_qs, true, 2, 3));
        const int id = db_->scalar(u"select id from rhb_dic where name='Своя запись'"_qs).toInt();
        // Makes sure that the two ids differ. A link made by looking up the highest id would point
        // to 5000 and fail the checks below.
        QVERIFY(id != 5000);
        QCOMPARE(db_->scalar(u"select evnt from k_ev_dic where type=2 and subtype=3 order by id "
                             "desc limit 1"_qs)
                     .toInt(),
                 id);
        QCOMPARE(db_->scalar(u"select count(*) from k_ev_dic where evnt=5000"_qs).toInt(), 0);
    }

    void failedLinkTakesTheEntryBack() {
        // Lets the insert of the entry succeed and that of its link fail, the one case where a
        // half-written name could remain. Type 77 is used by no other test, and the constraint is
        // dropped below so that later links are not affected.
        db_->exec(u"alter table k_ev_dic add constraint no_type_77 check (type <> 77)"_qs);
        const int entries = dictionaryRows();
        const int links = linkRows();
        DialogScript script;
        script.answerYes();
        QVERIFY_THROWS_EXCEPTION(DbError, AddTypedName(nullptr, u"Сирота"_qs, true, 77, 0));
        QCOMPARE(dictionaryRows(), entries);
        QCOMPARE(linkRows(), links);
        db_->exec(u"alter table k_ev_dic drop constraint no_type_77"_qs);
        // The connection goes on committing statements on its own.
        script.answerYes();
        QVERIFY(AddTypedName(nullptr, u"После сбоя"_qs, true, 99, 9));
        // One more than at the start and not two: Сирота left nothing behind, and the name after
        // it was stored.
        QCOMPARE(dictionaryRows(), entries + 1);
    }

    void sameNameTwiceMakesTwoEntries() {
        const int before = dictionaryRows();
        DialogScript script;
        script.answerYes();
        // One answer for each call, as each asks its own question.
        script.answerYes();
        QVERIFY(AddTypedName(nullptr, u"Повтор"_qs, true, 3, 6));
        QVERIFY(AddTypedName(nullptr, u"Повтор"_qs, true, 3, 6));
        QCOMPARE(dictionaryRows(), before + 2);
    }

    void refusalsWriteNothing_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("refusal");
        // An empty refusal column means that no message may follow: after a No the name is not
        // even examined.
        QTest::newRow("No") << false << u"Что-то"_qs << true << QString();
        QTest::newRow("empty name")
            << true << QString() << true << u"Не указано название мероприятия"_qs;
        QTest::newRow("blanks only")
            << true << u"   "_qs << true << u"Не указано название мероприятия"_qs;
        // The empty name is reported ahead of the choice from the list, so this row expects the
        // same message as a typed empty name.
        QTest::newRow("empty, from the list")
            << true << QString() << false << u"Не указано название мероприятия"_qs;
        QTest::newRow("picked from the list")
            << true << u"ЛФК"_qs << false << u"Мероприятие уже есть в словаре"_qs;
    }
    void refusalsWriteNothing() {
        QFETCH(bool, yes);
        QFETCH(QString, name);
        QFETCH(bool, typed);
        QFETCH(QString, refusal);
        const int entries = dictionaryRows();
        const int links = linkRows();
        DialogScript script;
        yes ? script.answerYes() : script.answerNo();
        QVERIFY(!AddTypedName(nullptr, name, typed, 2, 1));
        // The question always comes first.
        QCOMPARE(script.shown().first().kind, DialogScript::Kind::Question);
        QCOMPARE(script.shown().first().text, kAsk);
        // Compares the whole list of refusals, so a second message fails as well as a wrong one.
        QCOMPARE(script.texts(DialogScript::Kind::Refusal),
                 refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        QCOMPARE(dictionaryRows(), entries);
        QCOMPARE(linkRows(), links);
    }

    void releaseEmptiesTheList() {
        // The lists are empty after init(), so they are filled first; otherwise the release would
        // have nothing to prove.
        LoadDictionary();
        QVERIFY(!DictionaryNames.isEmpty());
        ReleaseDictionary();
        QVERIFY(DictionaryNames.isEmpty());
        QVERIFY(DictionaryIds.isEmpty());
    }
};

QTEST_MAIN(TestEventDictionary)
#include "test_event_dictionary.moc"
