// A person's IPRAs against the real server: the same SNILS, or without one
// the same full name and birth date; and the mark of a newer IPRA on a row.
#include "data/dm.h"
#include "harness/test_database.h"
#include "lists/ipra_list_sql.h"
#include "lists/person_ipras.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

// Seven IPRAs of four people are written once, and the tests ask from each side who belongs
// together. One way goes through otherIprasOf, which takes a person read back from the view and
// lists the other IPRAs; the other reads the newer_ipra column of the list. Both must draw the
// same line between one person and a namesake.
class TestPersonIpras : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;

    // Inserts an IPRA with its k_ipra_mo row and returns its id. The first name and patronymic are
    // the same for everyone, so people differ only by SNILS, surname and birth date. The tag
    // serves as both number and mseid, which lets the tests name rows by it.
    int ipra(const QString& tag, const QString& snils, const QString& lname, const QString& bdate,
             const QString& prgdt, int eventState = -1) {
        const int id = db_->scalar(
                              u"insert into prg (snils, lname, fname, sname, bdate, prgnum, prgdt, "
                              "mseid) values ('%1', '%2', 'Иван', 'Ильич', '%3', '%4', '%5', '%4') "
                              "returning id"_qs.arg(snils, lname, bdate, tag, prgdt))
                           .toInt();
        db_->exec(
            u"insert into k_ipra_mo (prgid, send_mo, enddt) values (%1, 'ГБ', "
            "'2030-01-01')"_qs.arg(id));
        // The default of -1 means no event at all, which is not the same as an event in state 0.
        if (eventState >= 0)
            db_->exec(u"insert into k_evdt (prgid, typeid, stypeid, state) values (%1, 2, 0, %2)"_qs
                          .arg(id)
                          .arg(eventState));
        return id;
    }

    // Reads the person from the view the lists use. The result is built before the guard closes
    // the query, so it does not depend on the open row.
    IpraPerson personOf(int id) {
        Query& q = dm_->adoqTmp;
        q.setSql(u"select * from kv_ipra_mo where id = :id"_qs);
        q.setInteger(u"id"_qs, id);
        const CloseOnExit closer(q);
        q.open();
        return {id,
                q[u"snils"_qs].asString(),
                q[u"lname"_qs].asString(),
                q[u"fname"_qs].asString(),
                q[u"sname"_qs].asString(),
                q[u"bdate"_qs].asDate()};
    }

    QStringList othersOf(int id) {
        QStringList numbers;
        // personOf has finished with adoqTmp and closed it by the time otherIprasOf gets the same
        // query.
        for (const PersonIpra& p : otherIprasOf(dm_->adoqTmp, personOf(id)))
            numbers << p.number;
        return numbers;
    }

    // The mark of each row, by IPRA number.
    QHash<QString, bool> marks() {
        // No search and no clicked column, so every IPRA has an entry in the result.
        IpraListSql list;
        list.setOwn({}, u"prgdt"_qs);
        Query& q = dm_->adoqTmp;
        list.applyTo(q);
        const CloseOnExit closer(q);
        q.open();
        QHash<QString, bool> m;
        for (q.first(); !q.eof(); q.next()) {
            // A null or any other text counts as no mark; only the exact wording does.
            const Field f = q[u"newer_ipra"_qs];
            m.insert(q[u"prgnum"_qs].asString(),
                     !f.isNull() && f.asString() == u"есть более новая ИПРА"_qs);
        }
        return m;
    }

    // Ids given by the server, filled in by initTestCase before the tests run.
    int first_ = 0, second_ = 0, third_ = 0, noSnilsOld_ = 0, noSnilsNew_ = 0, stranger_ = 0,
        namesake_ = 0;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        // One person under three IPRAs, the SNILS written two ways.
        first_ = ipra(u"S-2019"_qs, u"123-456-789 01"_qs, u"Петров"_qs, u"1950-01-01"_qs,
                      u"2019-05-01"_qs);
        // The same eleven digits without punctuation must still be the same person. The sent event
        // gives this IPRA the listed state 3.
        second_ = ipra(u"S-2021"_qs, u"12345678901"_qs, u"Петров"_qs, u"1950-01-01"_qs,
                       u"2021-05-01"_qs, 2);
        // The surname in capitals must not matter, and the accepted event gives the listed state
        // 4.
        third_ = ipra(u"S-2023"_qs, u"123-456-789 01"_qs, u"ПЕТРОВ"_qs, u"1950-01-01"_qs,
                      u"2023-05-01"_qs, 3);
        // Without SNILS: the name (ё as е, any case) and the birth date decide.
        noSnilsOld_ =
            ipra(u"N-2018"_qs, QString(), u"Семёнов"_qs, u"1960-06-06"_qs, u"2018-01-01"_qs);
        noSnilsNew_ =
            ipra(u"N-2022"_qs, QString(), u"СЕМЕНОВ"_qs, u"1960-06-06"_qs, u"2022-01-01"_qs);
        // The same name, another birth date: someone else.
        namesake_ =
            ipra(u"N-other"_qs, QString(), u"Семёнов"_qs, u"1961-06-06"_qs, u"2024-01-01"_qs);
        // Another SNILS with the same name and birth date: someone else too.
        stranger_ = ipra(u"X-2024"_qs, u"999-999-999 99"_qs, u"Петров"_qs, u"1950-01-01"_qs,
                         u"2024-05-01"_qs);
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void otherIprasBySnils() {
        // Newest first, and without the IPRA that was asked about.
        QCOMPARE(othersOf(first_), (QStringList{u"S-2023"_qs, u"S-2021"_qs}));
        QCOMPARE(othersOf(third_), (QStringList{u"S-2021"_qs, u"S-2019"_qs}));
        // The stranger shares the full name and birth date with Петров, but has a SNILS of its
        // own, and that decides.
        QCOMPARE(othersOf(stranger_), QStringList{});
    }

    void otherIprasWithoutSnils() {
        QCOMPARE(othersOf(noSnilsOld_), QStringList{u"N-2022"_qs});
        QCOMPARE(othersOf(noSnilsNew_), QStringList{u"N-2018"_qs});
        // A birth date one year apart is enough to keep the namesake out of both lists above.
        QCOMPARE(othersOf(namesake_), QStringList{});
    }

    void otherIprasCarryDateAndState() {
        const QList<PersonIpra> others = otherIprasOf(dm_->adoqTmp, personOf(first_));
        QCOMPARE(others.size(), 2);
        QCOMPARE(others[0].id, third_);
        QCOMPARE(others[0].date, QDate(2023, 5, 1));
        // These are the states as listed, not those of the events: accepted is 3 in k_evdt and 4
        // here, sent is 2 there and 3 here.
        QCOMPARE(others[0].state, 4);
        QCOMPARE(others[1].id, second_);
        QCOMPARE(others[1].state, 3);
    }

    void newerIpraMark() {
        const QHash<QString, bool> m = marks();
        // S-2019 and S-2021 both have S-2023 after them.
        QCOMPARE(m.value(u"S-2019"_qs), true);
        QCOMPARE(m.value(u"S-2021"_qs), true);
        // X-2024 is later and has the same name, but another SNILS, so the latest IPRA of Петров
        // stays unmarked.
        QCOMPARE(m.value(u"S-2023"_qs), false);
        QCOMPARE(m.value(u"N-2018"_qs), true);
        // N-other is later too, but its birth date differs, so it marks nothing here.
        QCOMPARE(m.value(u"N-2022"_qs), false);
        QCOMPARE(m.value(u"N-other"_qs), false);
        QCOMPARE(m.value(u"X-2024"_qs), false);
    }
};

QTEST_GUILESS_MAIN(TestPersonIpras)
#include "test_person_ipras.moc"
