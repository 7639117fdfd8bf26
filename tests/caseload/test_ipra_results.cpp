// Results of the prescribed groups and the outcome of an IPRA, against the real database:
// written, returned with a reason and accepted; «Выполнено» only with an accepted event; a
// group the IPRA does not prescribe, a stale edit and a case gone to another organisation
// refused with nothing written; the outcome in k_ipra_mo where the case loader reads it;
// every change in the audit trail.
#include "caseload/case_rows.h"
#include "data/dm.h"
#include "data/errors.h"
#include "records/ipra_results.h"
#include "records/prg.h"
#include "records/reason_dictionary.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::CaseRows;
using korvel::test::TestDatabase;

class TestIpraResults : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<CaseRows> rows_;
    static constexpr int kOrg = 5;

    // A case of the organisation with a sanatorium group (prescribed) and one event.
    std::pair<int, int> caseWithEvent(int eventState) {
        const int prgId = rows_->plainCase();
        db_->exec(
            u"update k_ipra_mo set resp_mo_id=%1, resp_mo='Альфа' where prgid=%2"_qs.arg(kOrg).arg(
                prgId));
        rows_->group(prgId, 99, u"2020-03-01"_qs, u"2020-12-31"_qs);
        return {prgId, rows_->event(prgId, 99, 0, eventState)};
    }
    QString stored(int prgId) {
        return db_
            ->scalar(
                u"select coalesce(string_agg(concat_ws('|', typeid, done, reason_id, "
                "dt, note, state), ';' order by typeid), '-') from k_group_result "
                "where prgid=%1"_qs.arg(prgId))
            .toString();
    }
    GroupResult resultFor(int prgId) {
        const QList<GroupResult> r = LoadGroupResults(prgId);
        return r.isEmpty() ? GroupResult{} : r.first();
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        rows_ = std::make_unique<CaseRows>(*db_);
        db_->exec(
            u"insert into rhb_exc (id, name, scode, inn, ogrn) values (5, 'Альфа', 'А', "
            "'1', '1'), (6, 'Бета', 'Б', '2', '2')"_qs);
    }
    void cleanupTestCase() {
        rows_.reset();
        dm_.reset();
        db_.reset();
    }

    // The dictionary is seeded with the reasons of the report's form.
    void theReasonsAreSeeded() {
        QStringList names;
        for (const Reason& r : ReasonDictionary::results().load())
            names << u"%1 %2"_qs.arg(r.id).arg(r.name);
        QCOMPARE(names,
                 (QStringList{u"1 Не обратился"_qs,
                              u"2 Отказался от отдельного вида, формы или объема мероприятия"_qs,
                              u"3 Отказался от реализации ИПРА в целом"_qs,
                              u"4 Не выполнено по иным причинам при согласии на выполнение"_qs}));
    }

    void aResultIsSentReturnedAndAccepted() {
        const auto [prgId, event] = caseWithEvent(2);
        GroupResult r;
        r.prgId = prgId;
        r.typeId = 99;
        r.reasonId = 1;
        r.date = dayOfDate(QDate(2020, 12, 1));
        r.note = u"звонили дважды"_qs;
        QVERIFY(!GroupResultRefusal(r));
        QVERIFY(SaveGroupResult(r, kOrg));
        QCOMPARE(stored(prgId), u"99|f|1|2020-12-01|звонили дважды|0"_qs);
        // Sent, then returned with a reason: state and reason both.
        GroupResult sent = resultFor(prgId);
        sent.state = 2;
        QVERIFY(SaveGroupResult(sent, kOrg));
        QVERIFY(ReturnGroupResult(resultFor(prgId), kOrg, u"Дата не та"_qs));
        QCOMPARE(resultFor(prgId).state, 1);
        QCOMPARE(db_->scalar(u"select concat_ws('|', typeid, evid, reason) from k_return where "
                             "prgid=%1"_qs.arg(prgId))
                     .toString(),
                 u"99|Дата не та"_qs);
        // A return of a result not sent writes nothing.
        QVERIFY(!ReturnGroupResult(resultFor(prgId), kOrg, u"ещё раз"_qs));
        QCOMPARE(db_->scalar(u"select count(*) from k_return where prgid=%1"_qs.arg(prgId)).toInt(),
                 1);
        // «Выполнено» once the event is accepted; then sent and accepted.
        db_->exec(u"update k_evdt set state=3 where id=%1"_qs.arg(event));
        GroupResult done = resultFor(prgId);
        done.done = true;
        done.reasonId = 0;
        done.state = 2;
        QVERIFY(SaveGroupResult(done, kOrg));
        GroupResult accepted = resultFor(prgId);
        accepted.state = 3;
        QVERIFY(SaveGroupResult(accepted, kOrg));
        QCOMPARE(stored(prgId), u"99|t|2020-12-01|звонили дважды|3"_qs);
        // Every change is in the trail.
        QCOMPARE(db_->scalar(u"select count(*) from k_audit where tbl='k_group_result' and "
                             "(coalesce(new, old) ->> 'prgid')::integer=%1"_qs.arg(prgId))
                     .toInt(),
                 5);
    }

    // What the database refuses, with a Russian message, writing nothing.
    void refusedWithNothingWritten_data() {
        QTest::addColumn<int>("eventState");
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("message");
        QTest::newRow("«Выполнено» without an accepted event")
            << 2 << 99 << true << u"требует хотя бы одного принятого мероприятия"_qs;
        QTest::newRow("a group the IPRA does not prescribe")
            << 3 << 2 << false << u"не назначена в ИПРА"_qs;
    }
    void refusedWithNothingWritten() {
        QFETCH(int, eventState);
        QFETCH(int, typeId);
        QFETCH(bool, done);
        QFETCH(QString, message);
        const int prgId = caseWithEvent(eventState).first;
        GroupResult r;
        r.prgId = prgId;
        r.typeId = typeId;
        r.done = done;
        r.reasonId = done ? 0 : 2;
        r.date = dayOfDate(QDate(2020, 12, 1));
        QString text;
        try {
            SaveGroupResult(r, kOrg);
        } catch (const DbError& e) {
            text = e.text();
        }
        QVERIFY2(text.contains(message), qPrintable(text));
        QCOMPARE(stored(prgId), u"-"_qs);
    }

    // The program's own checks, before the database is asked.
    void incompleteInputIsRefused() {
        GroupResult r;
        QCOMPARE(*GroupResultRefusal(r),
                 u"Не указан результат: «Выполнено» или причина невыполнения"_qs);
        r.reasonId = 1;
        QCOMPARE(*GroupResultRefusal(r), u"Не указана дата результата"_qs);
        IpraOutcome o;
        o.recover = u"полное"_qs;
        QVERIFY(OutcomeRefusal(o)->contains(u"компенсации"_qs));
    }

    // A stale edit, and a case gone to another organisation: nothing written.
    void staleAndForeignWritesAreRefused() {
        const int prgId = caseWithEvent(3).first;
        GroupResult r;
        r.prgId = prgId;
        r.typeId = 99;
        r.done = true;
        r.date = dayOfDate(QDate(2020, 12, 1));
        QVERIFY(!SaveGroupResult(r, 6));  // shown for another organisation
        QCOMPARE(stored(prgId), u"-"_qs);
        QVERIFY(SaveGroupResult(r, kOrg));
        GroupResult seen = resultFor(prgId);
        db_->exec(u"update k_group_result set note='чужое' where prgid=%1"_qs.arg(prgId));
        const QString before = stored(prgId);
        seen.note = u"моё"_qs;
        QVERIFY(!SaveGroupResult(seen, kOrg));
        QCOMPARE(stored(prgId), before);
    }

    // The outcome goes to k_ipra_mo, where the case loader reads it.
    void theOutcomeReachesTheCase() {
        const int prgId = caseWithEvent(3).first;
        IpraOutcome o;
        o.prgId = prgId;
        o.recover = u"частичное"_qs;
        o.compens = u"отсутствуют"_qs;
        o.note = u"итог"_qs;
        QVERIFY(!OutcomeRefusal(o));
        QVERIFY(SaveOutcome(o, kOrg));
        TPRG p;
        p.LoadCase(prgId);
        QCOMPARE(p.recover.text(), u"частичное"_qs);
        QCOMPARE(p.compens.text(), u"отсутствуют"_qs);
        QCOMPARE(OutcomeText(p.compens.text()), u"положительные результаты отсутствуют"_qs);
        // Sent, returned with a reason (type 0), changed and accepted.
        IpraOutcome sent = *LoadOutcome(prgId);
        sent.state = 2;
        QVERIFY(SaveOutcome(sent, kOrg));
        QVERIFY(ReturnOutcome(*LoadOutcome(prgId), kOrg, u"Нет оценки"_qs));
        QCOMPARE(db_->scalar(u"select concat_ws('|', typeid, reason) from k_return where "
                             "prgid=%1"_qs.arg(prgId))
                     .toString(),
                 u"0|Нет оценки"_qs);
        IpraOutcome again = *LoadOutcome(prgId);
        QCOMPARE(again.state, 1);
        again.recover = u"полное"_qs;
        again.state = 3;
        QVERIFY(SaveOutcome(again, kOrg));
        QCOMPARE(
            db_->scalar(u"select recover from k_ipra_mo where prgid=%1"_qs.arg(prgId)).toString(),
            u"полное"_qs);
        // A code of the database's list only.
        bool refused = false;
        try {
            db_->exec(u"update k_outcome set compens='хорошее' where prgid=%1"_qs.arg(prgId));
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY(refused);
    }
};

QTEST_GUILESS_MAIN(TestIpraResults)
#include "test_ipra_results.moc"
