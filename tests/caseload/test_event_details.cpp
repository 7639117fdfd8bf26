/*
 * Checks how the events of a case are read and how TEventDetail writes them back, above all when a
 * write has to be refused. Save inserts when the record's id is 0 and otherwise updates, and both
 * it and Delete are told the organisation they act for. A write to a stored event goes through
 * only if the case still belongs to that organisation in k_ipra_mo and the row's udt is still the
 * one read into storedUdt; otherwise it returns false and changes nothing. A record is not
 * refreshed by its own Save, so the events have to be loaded again before it is written a second
 * time.
 */
#include "caseload/case_rows.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "records/event_detail.h"
#include "records/prg.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::CaseRows;
using korvel::test::TestDatabase;

namespace {

// initTestCase stores both in rhb_exc under these ids. Cases are distributed to the first; the
// second is the organisation a case has moved to or a wrong one that tries to write.
constexpr int kOrg = 501, kOtherOrg = 502;

// Keeps the order of the list, so a comparison checks the order of the events too.
QList<int> ids(const TPRG& p) {
    QList<int> out;
    for (const auto& e : p.eventDetails)
        out << e->id;
    return out;
}

// A new event, with id still 0, for the tests that insert. The executor's name and the result id
// are left at their defaults, so that the round trip also shows what is stored for fields nobody
// filled.
TEventDetail filled(int prgId) {
    TEventDetail e(prgId, 4, 7);
    e.dictionaryId = 5;
    e.name = QString();
    e.executorId = 3;
    e.resultText = u"Выдан протез"_qs;
    e.note = u"с примерки"_qs;
    e.doneDate = dayOfDate(QDate(2021, 4, 12));
    e.state = 2;
    return e;
}

}  // namespace

class TestEventDetails : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<CaseRows> rows_;

    // LoadCase has to come first, because it sets the case whose events are read and reads no
    // events itself. The returned object owns the events, so references into its list hold only
    // until the next LoadEventDetails.
    std::unique_ptr<TPRG> loaded(int id) {
        auto p = std::make_unique<TPRG>();
        p->LoadCase(id);
        p->LoadEventDetails();
        return p;
    }
    // A case distributed to the organisation kOrg, the one its events are written for.
    int distributedCase() {
        const int id = rows_->plainCase();
        // Set by plain SQL, as CaseRows has no call for it. resp_mo_id is the value that Save and
        // Delete compare with the organisation they are given.
        db_->exec(
            u"update k_ipra_mo set resp_mo_id=%1, resp_mo='МО' where prgid=%2"_qs.arg(kOrg).arg(
                id));
        return id;
    }
    int count(int prgId) {
        return db_->scalar(u"select count(*) from k_evdt where prgid=%1"_qs.arg(prgId)).toInt();
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        rows_ = std::make_unique<CaseRows>(*db_);
        // Written once for all tests, after the database has been created and before any case is
        // distributed.
        db_->exec(
            u"insert into rhb_exc (id, name, scode, inn, ogrn) values (%1, 'МО', 'МО', "
            "'1', '1'), (%2, 'Другая МО', 'Другая', '2', '2')"_qs.arg(kOrg)
                .arg(kOtherOrg));
    }
    void cleanupTestCase() {
        // Goes before the database it is connected with.
        dm_.reset();
        db_.reset();
    }

    void constructors() {
        const TEventDetail blank;
        QCOMPARE(blank.id, 0);
        QCOMPARE(blank.prgId, 0);
        QCOMPARE(blank.typeId, 0);
        QCOMPARE(blank.state, quint8(0));
        QCOMPARE(blank.doneDate, kNoDate);
        // The arguments are case, type and subtype, in that order. The id stays 0, which marks the
        // event as not stored yet.
        const TEventDetail e(12, 99, 9);
        QCOMPARE(e.prgId, 12);
        QCOMPARE(e.typeId, 99);
        QCOMPARE(e.subtypeId, 9);
        QCOMPARE(e.id, 0);
        QCOMPARE(e.dictionaryId, 0);
        QVERIFY(e.name.isEmpty());
        QCOMPARE(e.state, quint8(0));
    }

    // A case without events is an ordinary case: the load succeeds and leaves an empty list.
    void caseWithoutEventsHasNone() {
        const auto p = loaded(rows_->plainCase());
        QVERIFY(p->eventDetails.empty());
    }

    void eventsInAscendingIdWithEveryColumn() {
        const int id = rows_->plainCase();
        const int other = rows_->plainCase();
        const int a = rows_->event(id, 2, 1, 3);
        // An event of another case, stored between a and b, so that a load which did not filter by
        // case would show it in the middle of the list.
        rows_->event(other, 2, 1, 0);
        const int b = rows_->event(id, 99, 9, 0);
        const int c = rows_->event(id, 2, 0, 1);
        // PostgreSQL writes a new version of a row on update, so without sorting by id this event
        // could come back out of its place between a and c.
        db_->exec(
            u"update k_evdt set name='', dicid=4, exid=6, exname='', resid=2, resdesc='', "
            "note='заметка', dt='1899-12-30' where id=%1"_qs.arg(b));
        auto p = loaded(id);
        QCOMPARE(ids(*p), (QList<int>{a, b, c}));
        const TEventDetail& e = *p->eventDetails[1];
        QCOMPARE(e.prgId, id);
        QCOMPARE(e.typeId, 99);
        QCOMPARE(e.subtypeId, 9);
        QCOMPARE(e.dictionaryId, 4);
        // The row has a dictionary id and an executor id but no names, and it comes back just so:
        // the load does not look the names up.
        QCOMPARE(e.name, QString());
        QCOMPARE(e.executorId, 6);
        QCOMPARE(e.executorName, QString());
        QCOMPARE(e.resultId, 2);
        QCOMPARE(e.resultText, QString());
        QCOMPARE(e.note, u"заметка"_qs);
        // 1899-12-30 in the table means that there is no date.
        QCOMPARE(e.doneDate, kNoDate);
        QCOMPARE(e.state, quint8(0));
        // This row was not touched by the update above, so it shows the values that
        // CaseRows::event writes by itself.
        const TEventDetail& first = *p->eventDetails[0];
        QCOMPARE(first.name, u"Событие"_qs);
        QCOMPARE(first.executorName, u"Исп"_qs);
        QCOMPARE(first.resultText, u"Итог"_qs);
        QCOMPARE(first.doneDate, dayOfDate(QDate(2020, 6, 1)));
        QCOMPARE(first.state, quint8(3));
    }

    void reloadReplacesTheList() {
        const int id = rows_->plainCase();
        const int a = rows_->event(id, 3, 5, 0);
        const int b = rows_->event(id, 3, 5, 0);
        auto p = loaded(id);
        QCOMPARE(ids(*p), (QList<int>{a, b}));
        db_->exec(u"delete from k_evdt where id=%1"_qs.arg(a));
        const int c = rows_->event(id, 3, 6, 2);
        // Loading again into the same object has to start from an empty list. Appending would give
        // a, b, b, c instead of b, c.
        p->LoadEventDetails();
        QCOMPARE(ids(*p), (QList<int>{b, c}));
    }

    void newEventSavedTwiceInsertsTwoRows() {
        const int id = distributedCase();
        // The record is const, so Save cannot put the new row's id into it. The id stays 0 and the
        // second call inserts again; whoever wants to go on editing a new event has to load it
        // first.
        const TEventDetail e = filled(id);
        QVERIFY(e.Save(kOrg));
        QVERIFY(e.Save(kOrg));
        QCOMPARE(e.id, 0);
        QCOMPARE(count(id), 2);
        auto p = loaded(id);
        QCOMPARE(p->eventDetails.size(), size_t(2));
        for (const auto& stored : p->eventDetails) {
            QCOMPARE(stored->typeId, 4);
            QCOMPARE(stored->subtypeId, 7);
            QCOMPARE(stored->dictionaryId, 5);
            QCOMPARE(stored->name, QString());
            QCOMPARE(stored->executorId, 3);
            QCOMPARE(stored->executorName, QString());
            QCOMPARE(stored->resultId, 0);
            QCOMPARE(stored->resultText, u"Выдан протез"_qs);
            QCOMPARE(stored->note, u"с примерки"_qs);
            QCOMPARE(stored->doneDate, dayOfDate(QDate(2021, 4, 12)));
            QCOMPARE(stored->state, quint8(2));
        }
        // The date travels as a date value.
        QCOMPARE(
            db_->scalar(u"select min(dt)::text from k_evdt where prgid=%1"_qs.arg(id)).toString(),
            u"2021-04-12"_qs);
    }

    void noDateIsStoredAsDayZero() {
        const int id = distributedCase();
        // The constructor leaves doneDate at kNoDate, which is stored as a date and not as NULL.
        TEventDetail e(id, 2, 0);
        e.name = u"Беседа"_qs;
        QVERIFY(e.Save(kOrg));
        QCOMPARE(db_->scalar(u"select dt::text from k_evdt where prgid=%1"_qs.arg(id)).toString(),
                 u"1899-12-30"_qs);
        // In SQL a comparison with NULL is not true, so the count of 1 also proves that the texts
        // left unfilled are stored as empty strings and not as NULL.
        QCOMPARE(db_->scalar(u"select count(*) from k_evdt where prgid=%1 and name='Беседа' and "
                             "exname='' and resdesc='' and note='' and dicid=0"_qs.arg(id))
                     .toInt(),
                 1);
    }

    void updateChangesContentButNeverTypeSubtypeOrProgramme() {
        const int id = distributedCase();
        const int other = rows_->plainCase();
        const int stored = rows_->event(id, 2, 1, 0);
        auto p = loaded(id);
        TEventDetail& e = *p->eventDetails[0];
        // Save has to ignore this change. It still succeeds below although the other case was
        // never given to kOrg here, so the organisation is checked for the case of the stored row
        // and not for the one named in the record.
        e.prgId = other;
        e.typeId = 99;
        e.subtypeId = 9;
        e.name = QString();
        e.dictionaryId = 2;
        e.executorName = QString();
        e.executorId = 7;
        e.resultId = 1;
        e.resultText = QString();
        e.note = u"принято"_qs;
        e.doneDate = dayOfDate(QDate(2020, 7, 3));
        e.state = 3;
        QVERIFY(e.Save(kOrg));
        // Still one row under the first case: the update neither added an event nor moved this one
        // to the other case.
        QCOMPARE(count(id), 1);
        // Replaces the events in the list, so e must not be used from here on.
        p->LoadEventDetails();
        const TEventDetail& back = *p->eventDetails[0];
        QCOMPARE(back.id, stored);
        QCOMPARE(back.prgId, id);
        QCOMPARE(back.typeId, 2);
        QCOMPARE(back.subtypeId, 1);
        QCOMPARE(back.dictionaryId, 2);
        QCOMPARE(back.name, QString());
        QCOMPARE(back.executorId, 7);
        QCOMPARE(back.resultId, 1);
        QCOMPARE(back.note, u"принято"_qs);
        QCOMPARE(back.doneDate, dayOfDate(QDate(2020, 7, 3)));
        QCOMPARE(back.state, quint8(3));
    }

    void deleteRemovesItsRowOnly() {
        const int id = distributedCase();
        // The two events are alike in everything these calls set, so only the id can tell which
        // one to delete.
        rows_->event(id, 2, 1, 0);
        rows_->event(id, 2, 1, 0);
        auto p = loaded(id);
        QVERIFY(p->eventDetails[0]->Delete(kOrg));
        QCOMPARE(count(id), 1);
        p->LoadEventDetails();
        QCOMPARE(p->eventDetails.size(), size_t(1));
    }

    void deleteOfANewEventDeletesNothing() {
        const int id = rows_->plainCase();
        rows_->event(id, 2, 1, 0);
        const int before = db_->count(u"k_evdt"_qs);
        // With id 0 there is no row to remove, and that counts as success even though this case
        // was not distributed to kOrg. The whole table is counted, so a delete that hit any other
        // event would show.
        QVERIFY(TEventDetail(id, 2, 1).Delete(kOrg));
        QCOMPARE(db_->count(u"k_evdt"_qs), before);
    }

    // A write made from a record read before the row changed, or for a case that has gone
    // to another organisation since, writes nothing and says so.
    void staleWritesTouchNothing_data() {
        QTest::addColumn<QString>("meanwhile");  // SQL run behind the record
        QTest::addColumn<bool>("remove");        // Delete instead of Save
        // The ids do not exist yet when the data rows are built, so the SQL carries {event} and
        // {case}, and the test fills them in once it has stored its own rows.
        const QString accepted = u"update k_evdt set state=3 where id={event}"_qs;
        const QString edited = u"update k_evdt set note='другой' where id={event}"_qs;
        const QString gone = u"delete from k_evdt where id={event}"_qs;
        const QString redistributed =
            u"update k_ipra_mo set resp_mo_id=%1 where prgid={case}"_qs.arg(kOtherOrg);
        // A case taken back from everybody has NULL here, which must match no organisation.
        const QString undistributed = u"update k_ipra_mo set resp_mo_id=null where prgid={case}"_qs;
        // Five changes behind the record, each tried with Save and with Delete, make ten data
        // rows.
        for (bool remove : {false, true}) {
            const char* what = remove ? "delete" : "save";
            QTest::addRow("%s after accepted", what) << accepted << remove;
            QTest::addRow("%s after edited", what) << edited << remove;
            QTest::addRow("%s after deleted", what) << gone << remove;
            QTest::addRow("%s after redistributed", what) << redistributed << remove;
            QTest::addRow("%s after undistributed", what) << undistributed << remove;
        }
    }
    void staleWritesTouchNothing() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, remove);
        const int id = distributedCase();
        const int stored = rows_->event(id, 2, 1, 0);
        auto p = loaded(id);
        TEventDetail& e = *p->eventDetails[0];
        // Runs after the record was read and before it is written, which is the order that makes
        // the record stale.
        db_->exec(QString(meanwhile)
                      .replace(u"{event}"_qs, QString::number(stored))
                      .replace(u"{case}"_qs, QString::number(id)));
        // Taken after the change above, so only the write under test could still alter it. It
        // includes udt, which moves with every update, so even a write of equal values would show.
        // A deleted row gives '-', and a Save that brought the row back under its id would show as
        // well.
        const QString before = db_->scalar(
                                      u"select coalesce((select concat_ws('|', note, "
                                      "state, udt) from k_evdt where id=%1), '-')"_qs.arg(stored))
                                   .toString();
        e.note = u"моё"_qs;
        e.state = 2;
        QVERIFY(!(remove ? e.Delete(kOrg) : e.Save(kOrg)));
        QCOMPARE(db_->scalar(u"select coalesce((select concat_ws('|', note, state, udt) from "
                             "k_evdt where id=%1), '-')"_qs.arg(stored))
                     .toString(),
                 before);
    }

    void aNewEventOfACaseGoneElsewhereIsNotStored() {
        const int id = distributedCase();
        // The organisation is checked for inserts too: the case belongs to kOrg, so kOtherOrg
        // cannot add to it.
        QVERIFY(!filled(id).Save(kOtherOrg));
        // A case given to nobody does not match organisation 0 either.
        QVERIFY(!filled(rows_->plainCase()).Save(0));
        QCOMPARE(count(id), 0);
    }

    // Every update moves udt on, whoever writes it, so the record read before it is stale;
    // one read afterwards writes again.
    void everyUpdateMovesTheRowOn() {
        const int id = distributedCase();
        const int stored = rows_->event(id, 2, 1, 0);
        auto p = loaded(id);
        const QDateTime first = p->eventDetails[0]->storedUdt;
        QVERIFY(first.isValid());
        // The database does not keep the udt written here. If it did, the reload would give a time
        // in 2000, earlier than the first one, and the next check would fail.
        db_->exec(u"update k_evdt set udt='2000-01-01' where id=%1"_qs.arg(stored));
        p->LoadEventDetails();
        QVERIFY(p->eventDetails[0]->storedUdt > first);
        QVERIFY(p->eventDetails[0]->Save(kOrg));
        // The Save just before moved udt in the row but not in the record, so the same record is
        // refused the second time until it has been loaded again.
        QVERIFY(!p->eventDetails[0]->Save(kOrg));
        p->LoadEventDetails();
        QVERIFY(p->eventDetails[0]->Save(kOrg));
    }
};

QTEST_GUILESS_MAIN(TestEventDetails)
#include "test_event_details.moc"
