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

QList<int> ids(const TPRG& p) {
    QList<int> out;
    for (const auto& e : p.eventDetails)
        out << e->id;
    return out;
}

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

    std::unique_ptr<TPRG> loaded(int id) {
        auto p = std::make_unique<TPRG>();
        p->LoadCase(id);
        p->LoadEventDetails();
        return p;
    }
    int count(int prgId) {
        return db_->scalar(u"select count(*) from k_evdt where prgid=%1"_qs.arg(prgId)).toInt();
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        rows_ = std::make_unique<CaseRows>(*db_);
    }
    void cleanupTestCase() {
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
        const TEventDetail e(12, 99, 9);
        QCOMPARE(e.prgId, 12);
        QCOMPARE(e.typeId, 99);
        QCOMPARE(e.subtypeId, 9);
        QCOMPARE(e.id, 0);
        QCOMPARE(e.dictionaryId, 0);
        QVERIFY(e.name.isEmpty());
        QCOMPARE(e.state, quint8(0));
    }

    void caseWithoutEventsHasNone() {
        const auto p = loaded(rows_->plainCase());
        QVERIFY(p->eventDetails.empty());
    }

    void eventsInAscendingIdWithEveryColumn() {
        const int id = rows_->plainCase();
        const int other = rows_->plainCase();
        const int a = rows_->event(id, 2, 1, 3);
        rows_->event(other, 2, 1, 0);
        const int b = rows_->event(id, 99, 9, 0);
        const int c = rows_->event(id, 2, 0, 1);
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
        QCOMPARE(e.name, QString());
        QCOMPARE(e.executorId, 6);
        QCOMPARE(e.executorName, QString());
        QCOMPARE(e.resultId, 2);
        QCOMPARE(e.resultText, QString());
        QCOMPARE(e.note, u"заметка"_qs);
        QCOMPARE(e.doneDate, kNoDate);
        QCOMPARE(e.state, quint8(0));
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
        p->LoadEventDetails();
        QCOMPARE(ids(*p), (QList<int>{b, c}));
    }

    void newEventSavedTwiceInsertsTwoRows() {
        const int id = rows_->plainCase();
        const TEventDetail e = filled(id);
        e.Save();
        e.Save();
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
        const int id = rows_->plainCase();
        TEventDetail e(id, 2, 0);
        e.name = u"Беседа"_qs;
        e.Save();
        QCOMPARE(db_->scalar(u"select dt::text from k_evdt where prgid=%1"_qs.arg(id)).toString(),
                 u"1899-12-30"_qs);
        QCOMPARE(db_->scalar(u"select count(*) from k_evdt where prgid=%1 and name='Беседа' and "
                             "exname='' and resdesc='' and note='' and dicid=0"_qs.arg(id))
                     .toInt(),
                 1);
    }

    void updateChangesContentButNeverTypeSubtypeOrProgramme() {
        const int id = rows_->plainCase();
        const int other = rows_->plainCase();
        const int stored = rows_->event(id, 2, 1, 0);
        auto p = loaded(id);
        TEventDetail& e = *p->eventDetails[0];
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
        e.Save();
        QCOMPARE(count(id), 1);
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
        const int id = rows_->plainCase();
        rows_->event(id, 2, 1, 0);
        rows_->event(id, 2, 1, 0);
        auto p = loaded(id);
        p->eventDetails[0]->Delete();
        QCOMPARE(count(id), 1);
        p->LoadEventDetails();
        QCOMPARE(p->eventDetails.size(), size_t(1));
    }

    void deleteOfANewEventDeletesNothing() {
        const int id = rows_->plainCase();
        rows_->event(id, 2, 1, 0);
        const int before = db_->count(u"k_evdt"_qs);
        TEventDetail(id, 2, 1).Delete();
        QCOMPARE(db_->count(u"k_evdt"_qs), before);
    }
};

QTEST_GUILESS_MAIN(TestEventDetails)
#include "test_event_details.moc"
