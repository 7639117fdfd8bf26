// Every list, search, count, case and report statement of the program, planned by the server
// for each desk (levels 0, 5 and 8, in database mode and through the shared account) on
// some tens of thousands of IPRAs, has the shape of the superuser's plan of the same
// statement: no large table read whole that the superuser reads by an index, no per-row
// subplan reading a large table whole, the same per-row lookups by the same indexes. The
// policies make a plan go wrong quietly (a condition they keep from an index, a row estimate
// they shrink), and a timing would only show it at a region's size.
#include "data/connection_settings.h"
#include "data/dm.h"
#include "data/password_secret.h"
#include "data/sign_in_exchange.h"
#include "data/sql_text.h"
#include "harness/test_database.h"
#include "lists/ipra_list_sql.h"
#include "lists/person_ipras.h"
#include "lists/sql_condition.h"
#include "lists/work_lists.h"
#include "pages/distribute/distr_filters.h"
#include "plans/plan_shape.h"
#include "reports/report_request.h"
#include "reports/report_sql.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr int kIpras = 30000;

struct Desk {
    QString label;
    QString connection;
};

struct Case {
    QString sql;
    QVariantHash params;
    bool cursor = false;  // read as the lists read it, through a cursor for its first rows
    bool kept = false;    // the generic plan the server may keep for a prepared statement
};

// The searches the lists offer: SNILS digits, a surname, a surname and a first name, an
// IPRA-number part, a document Id part.
const QStringList kSearches{u"000-007"_qs, u"Петров"_qs, u"Петров Серг"_qs, u"44/2021/12"_qs,
                            u"a1b2"_qs};

QVariantHash paramsOf(const SqlCondition& c) {
    QVariantHash h;
    for (const auto& [name, value] : c.params)
        h.insert(name, value);
    return h;
}

// A list's parameters: its conditions' and the day its bureau mark is worked out for.
QVariantHash listParams(const IpraListSql& l) {
    QVariantHash h = paramsOf(l.where());
    if (l.bureauColumns())
        h.insert(u"mark_today"_qs, QDate::currentDate());
    return h;
}

}  // namespace

Q_DECLARE_METATYPE(Case)

class TestPlanShape : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    QString superuser_;
    std::vector<Desk> desks_;
    TableSizes large_;
    int caseId_ = 0;
    QVariantHash person_;
    std::map<QString, Case> cases_;

    QSqlDatabase open(const QString& name, const QString& user, const QString& password) {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, name);
        db.setDatabaseName(db_->settings().dataSource);
        db.setUserName(user);
        db.setPassword(password);
        if (!db.open())
            qFatal("cannot connect as %s: %s", qPrintable(user), qPrintable(db.lastError().text()));
        return db;
    }

    static void exec(QSqlQuery& q) {
        if (!q.exec())
            qFatal("%s: %s", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    }

    void addDesk(SignInMode mode, const QString& login, const QString& password) {
        const QString name =
            u"%1 (%2)"_qs.arg(login, mode == SignInMode::Shared ? u"shared"_qs : u"database"_qs);
        if (mode == SignInMode::Database) {
            open(name, login, password);
        } else {
            const ConnectionSettings s = db_->deskSettings(SignInMode::Shared);
            QSqlDatabase db = open(name, s.user, s.password);
            const SignInReply reply =
                signInShared(db, login, [&](const QByteArray& salt, int iterations) {
                    return passwordProof(password, salt, iterations);
                });
            if (reply.outcome != u"accepted")
                qFatal("sign-in of %s refused: %s", qPrintable(login),
                       qPrintable(reply.error.text()));
        }
        desks_.push_back({name, name});
    }

    // The plan of `c` on the connection, as EXPLAIN (FORMAT JSON) gives it: for the values of
    // its parameters, or the generic plan a prepared statement comes to be run with (the
    // data module prepares each statement once and runs it again and again).
    QJsonObject explain(const QString& connection, const Case& c) {
        const PositionalSql p = toPositional(c.sql);
        QSqlDatabase db = QSqlDatabase::database(connection);
        QSqlQuery q(db);
        const auto run = [&](const QString& sql) {
            if (!q.exec(sql))
                throw std::runtime_error(q.lastError().text().toStdString());
        };
        QString text = p.text;
        QVariantList values;
        for (const QString& name : p.names) {
            if (!c.params.contains(name))
                qFatal("no value for :%s in %s", qPrintable(name), qPrintable(c.sql));
            values << c.params.value(name);
        }
        if (c.kept) {
            // The values go as literals, which EXECUTE takes as the types PREPARE found.
            QString numbered;
            int n = 0;
            for (const QChar ch : text)
                numbered += ch == u'?' ? u"$"_qs + QString::number(++n) : QString(ch);
            run(u"set plan_cache_mode = force_generic_plan"_qs);
            run(u"prepare plan_shape as "_qs + numbered);
            QStringList literals;
            for (const QVariant& v : values)
                literals << (v.typeId() == QMetaType::Int
                                 ? v.toString()
                                 : u"'"_qs + v.toString().replace(u"'"_qs, u"''"_qs) + u"'"_qs);
            text = u"execute plan_shape"_qs +
                   (n ? u"("_qs + literals.join(u", "_qs) + u")"_qs : QString());
            values.clear();
        }
        q.prepare(u"explain (format json) "_qs +
                  (c.cursor ? u"declare plan_shape no scroll cursor for "_qs : QString()) + text);
        for (const QVariant& v : values)
            q.addBindValue(v);
        const bool done = q.exec() && q.next();
        const QString error = q.lastError().text();
        const QJsonObject plan =
            done ? QJsonDocument::fromJson(q.value(0).toString().toUtf8()).array().at(0).toObject()
                 : QJsonObject();
        if (c.kept) {
            run(u"deallocate plan_shape"_qs);
            run(u"reset plan_cache_mode"_qs);
        }
        if (!done)
            throw std::runtime_error(error.toStdString());
        return plan;
    }

    QStringList faultsOf(const Case& c) {
        PlanShape reference;
        try {
            reference = planShape(explain(superuser_, c), large_);
        } catch (const std::exception& e) {
            return {u"superuser: "_qs + QString::fromStdString(e.what())};
        }
        QStringList faults;
        for (const Desk& d : desks_) {
            try {
                const PlanShape shape = planShape(explain(d.connection, c), large_);
                for (const QString& f : shapeFaults(shape, reference, large_))
                    faults << d.label + u": "_qs + f;
            } catch (const std::exception& e) {
                faults << d.label + u": "_qs + QString::fromStdString(e.what());
            }
        }
        return faults;
    }

    // `bureau`: with the bureau's marks, as the execution page lists.
    void addList(const QString& name, const SqlCondition& own, const QString& order,
                 const SqlCondition& narrowing = {}, bool bureau = false) {
        for (int i = -1; i < kSearches.size(); ++i) {
            IpraListSql l;
            l.setOwn(own, order);
            l.setBureauColumns(bureau);
            l.setNarrowing(narrowing);
            if (i >= 0)
                l.setSearch(kSearches[i]);
            const QString label =
                name + (i >= 0 ? u", search «"_qs + kSearches[i] + u"»"_qs : QString());
            cases_[u"list: "_qs + label] = {l.sql(), listParams(l), true};
            if (i < 0) {
                l.setSort({u"lname"_qs, false});
                cases_[u"list: "_qs + label + u", by surname"_qs] = {l.sql(), listParams(l), true};
            }
        }
    }

    void addCases() {
        const QDate today = QDate::currentDate();
        const Day day = dayOfDate(today);
        const SqlCondition org2{u"resp_mo_id=:resp_mo_id"_qs, {{u"resp_mo_id"_qs, 2}}};
        for (const DistrFilter& f : distrFilters())
            addList(u"distribution «"_qs + f.caption.trimmed() + u"»"_qs, {f.condition, {}},
                    u"prgdt"_qs);
        addList(u"review"_qs, reviewerOwnCondition(), u"prgdt desc"_qs, {}, true);
        addList(u"organisation's cases"_qs, org2, u"prgdt desc"_qs, {}, true);
        for (const WorkListInfo& w : workLists()) {
            const SqlCondition c = workListCondition(w.list, day, 3);
            addList(u"work list «"_qs + w.caption + u"»"_qs, {}, u"prgdt"_qs, c);
            addList(u"execution, work list «"_qs + w.caption + u"»"_qs, reviewerOwnCondition(),
                    u"prgdt desc"_qs, c, true);
        }
        addList(u"one organisation's"_qs, {}, u"prgdt"_qs, responsibleOrgCondition(2));

        // The work-list counts, of every IPRA and of one organisation, with each search.
        const QVariantHash period{{u"wl_today"_qs, today}, {u"wl_period"_qs, 3}};
        for (const SqlCondition& where : {SqlCondition{}, responsibleOrgCondition(2)}) {
            for (int i = -1; i < kSearches.size(); ++i) {
                SqlCondition search;
                if (i >= 0) {
                    IpraListSql l;
                    l.setSearch(kSearches[i]);
                    search = l.search();
                }
                QVariantHash params = period;
                params.insert(paramsOf(where));
                params.insert(paramsOf(search));
                cases_[u"counts"_qs + (where.isEmpty() ? QString() : u" of one organisation"_qs) +
                       (i >= 0 ? u", search «"_qs + kSearches[i] + u"»"_qs : QString())] = {
                    workListCountsSql(where, search), params};
            }
        }

        // A case click: its three reads, its events and the person's other IPRAs.
        Tdm texts(db_->deskSettings(SignInMode::Database));
        const QVariantHash id{{u"id"_qs, caseId_}, {u"prgid"_qs, caseId_}};
        cases_[u"case: row"_qs] = {texts.adoqCaseRow.sql(), id};
        cases_[u"case: groups"_qs] = {texts.adoqCaseGroups.sql(), id};
        cases_[u"case: persons"_qs] = {texts.adoqCasePersons.sql(), id};
        cases_[u"case: events"_qs] = {texts.adoqEvDetPrg.sql(), id};
        cases_[u"case: other IPRAs by SNILS"_qs] = {otherIprasSql(true), person_};
        cases_[u"case: other IPRAs by name"_qs] = {otherIprasSql(false), person_};

        // The reports, over every organisation and over one, by either period.
        for (int org : {0, 2}) {
            const QVariantHash r{{u"from"_qs, QDate(2017, 1, 1)},
                                 {u"to"_qs, QDate(2030, 12, 31)},
                                 {u"org"_qs, org},
                                 {u"grp"_qs, 0},
                                 {u"today"_qs, today},
                                 {u"alert_period"_qs, 3},
                                 {u"after"_qs, QDate(2031, 1, 1)},
                                 {u"prgid"_qs, caseId_}};
            const QString of = org ? u" of one organisation"_qs : QString();
            for (PeriodBasis b : {PeriodBasis::Issued, PeriodBasis::Ending}) {
                const QString by = b == PeriodBasis::Issued ? u", by issue"_qs : u", by end"_qs;
                cases_[u"report: summary"_qs + of + by] = {SummarySql(b), r};
                cases_[u"report: overdue"_qs + of + by] = {OverdueSql(b), r};
                cases_[u"report: events by result"_qs + of + by] = {ResultsSql(b), r};
                cases_[u"report: states chart"_qs + of + by] = {StatesChartSql(b), r};
            }
            cases_[u"report: execution sheet"_qs + of] = {SheetSql(), r};
            cases_[u"report: months chart"_qs + of] = {MonthsChartSql(), r};
        }

        // Each prepared statement also with the plan the server may keep for it.
        std::map<QString, Case> kept;
        for (const auto& [name, c] : cases_)
            if (!c.cursor && !c.params.isEmpty())
                kept[name + u", kept plan"_qs] = {c.sql, c.params, false, true};
        cases_.merge(kept);
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded, u"plans"_qs);
        QFile f(QStringLiteral(KORVEL_TEST_DATA "/plan_fixture.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        db_->exec(QString::fromUtf8(f.readAll()).replace(u"{count}"_qs, QString::number(kIpras)));
        caseId_ = db_->scalar(u"select min(prgid) from k_ipra_mo where resp_mo_id = 2"_qs).toInt();
        QVERIFY(caseId_ > 0);
        for (const QString& column : {u"snils"_qs, u"lname"_qs, u"fname"_qs, u"sname"_qs})
            person_.insert(
                column,
                db_->scalar(u"select %1 from prg where id = %2"_qs.arg(column).arg(caseId_)));
        person_.insert(u"bdate"_qs,
                       db_->scalar(u"select bdate from prg where id = %1"_qs.arg(caseId_)));
        person_.insert(u"prgid"_qs, caseId_);
        // The tables a plan must not read whole where an index serves.
        QSqlDatabase super = open(u"superuser"_qs, db_->settings().user, db_->settings().password);
        superuser_ = u"superuser"_qs;
        QSqlQuery q(super);
        q.prepare(
            u"select relname, reltuples from pg_class where relnamespace = "
            "'public'::regnamespace and relkind = 'r' and reltuples >= 5000"_qs);
        exec(q);
        while (q.next())
            large_.insert(q.value(0).toString(), q.value(1).toDouble());
        QVERIFY(large_.contains(u"prg"_qs) && large_.contains(u"k_evdt"_qs));
        for (SignInMode mode : {SignInMode::Database, SignInMode::Shared}) {
            addDesk(mode, u"MO"_qs, u"DEMO0"_qs);
            addDesk(mode, u"DISTR"_qs, u"DEMO5"_qs);
            addDesk(mode, u"REVIEW"_qs, u"DEMO8"_qs);
        }
        addCases();
    }

    void cleanupTestCase() {
        QStringList names{superuser_};
        for (const Desk& d : desks_)
            names << d.connection;
        for (const QString& n : names) {
            QSqlDatabase::database(n, false).close();
            QSqlDatabase::removeDatabase(n);
        }
        db_.reset();
    }

    void planHoldsItsShape_data() {
        QTest::addColumn<QString>("name");
        // The statements are made in initTestCase, from the program's own functions.
        for (const auto& [name, c] : cases_)
            QTest::newRow(qPrintable(name)) << name;
    }

    void planHoldsItsShape() {
        QFETCH(QString, name);
        const QStringList faults = faultsOf(cases_.at(name));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_qs)));
    }

    // The rows a desk's search finds are the superuser's: all of them for the distributor,
    // the hospital's share for its own desk; and a part of a number finds what ILIKE on
    // either number found, whatever its signs and case.
    void aSearchFindsTheSameRowsAsADesk_data() {
        QTest::addColumn<QString>("text");
        for (const QString& t : kSearches)
            QTest::newRow(qPrintable(t)) << t;
        for (const char* t : {"44.44/2", "44_44", "44%44", "/2021/1", "\\", "A1B2", "7.44"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }

    void aSearchFindsTheSameRowsAsADesk() {
        QFETCH(QString, text);
        IpraListSql l;
        l.setSearch(text);
        const SqlCondition c = l.search();
        const auto ids = [&](const QString& connection, const QString& sql,
                             const QVariantHash& params) {
            const PositionalSql p = toPositional(sql);
            QSqlQuery q(QSqlDatabase::database(connection));
            q.prepare(p.text);
            for (const QString& n : p.names)
                q.addBindValue(params.value(n));
            exec(q);
            QList<int> out;
            while (q.next())
                out << q.value(0).toInt();
            return out;
        };
        const QString found = u"select id from kv_ipra_mo where "_qs + c.sql + u" order by id"_qs;
        const QList<int> all = ids(superuser_, found, paramsOf(c));
        const QList<int> own = ids(
            superuser_,
            u"select id from kv_ipra_mo where resp_mo_id = 2 and "_qs + c.sql + u" order by id"_qs,
            paramsOf(c));
        for (const Desk& d : desks_)
            QCOMPARE(ids(d.connection, found, paramsOf(c)),
                     d.label.startsWith(u"MO"_qs) ? own : all);
        if (c.sql.contains(u"numbers_key"_qs)) {
            // What the numbers' branch found before it had an index of its own.
            const QList<int> before =
                ids(superuser_,
                    u"select id from prg where prgnum ilike :p or docnum ilike :p order by id"_qs,
                    {{u"p"_qs, u"%"_qs + likeLiteral(text) + u"%"_qs}});
            const QList<int> now = ids(
                superuser_, u"select id from prg where numbers_key #~# lower(:p) order by id"_qs,
                {{u"p"_qs, u"%"_qs + likeLiteral(text) + u"%"_qs}});
            QCOMPARE(now, before);
        }
    }

    // The organisation kept on prg, which level 0's read policy compares, follows the
    // IPRA's assignment: given, changed, taken back, and with the row removed; the hospital's
    // desk sees the IPRA exactly while it is the hospital's.
    void theKeptOrganisationFollowsTheAssignment() {
        const int id =
            db_->scalar(u"select min(prgid) from k_ipra_mo where resp_mo_id is null"_qs).toInt();
        QVERIFY(id > 0);
        QSqlDatabase mo = QSqlDatabase::database(desks_.front().connection);
        QCOMPARE(desks_.front().label, u"MO (database)"_qs);
        const auto state = [&] {
            QSqlQuery q(mo);
            q.prepare(u"select count(*) from prg where id = ?"_qs);
            q.addBindValue(id);
            exec(q);
            q.next();
            return std::pair{
                db_->scalar(u"select coalesce(resp_mo_id, 0) from prg where id = %1"_qs.arg(id))
                    .toInt(),
                q.value(0).toInt()};
        };
        const struct {
            const char* step;
            QString sql;
            int kept;
            int seen;
        } steps[] = {
            {"given to the hospital", u"update k_ipra_mo set resp_mo_id = 2 where prgid = %1"_qs, 2,
             1},
            {"given to another", u"update k_ipra_mo set resp_mo_id = 3 where prgid = %1"_qs, 3, 0},
            {"back to the hospital", u"update k_ipra_mo set resp_mo_id = 2 where prgid = %1"_qs, 2,
             1},
            {"taken back", u"update k_ipra_mo set resp_mo_id = null where prgid = %1"_qs, 0, 0},
            {"given again", u"update k_ipra_mo set resp_mo_id = 2 where prgid = %1"_qs, 2, 1},
            {"its row removed", u"delete from k_ipra_mo where prgid = %1"_qs, 0, 0},
            {"a new row of the hospital's",
             u"insert into k_ipra_mo (prgid, send_mo, resp_mo, resp_mo_id) values (%1, 'x', "
             "'ГБ', 2)"_qs,
             2, 1},
        };
        for (const auto& s : steps) {
            db_->exec(s.sql.arg(id));
            const auto [kept, seen] = state();
            QVERIFY2(
                kept == s.kept && seen == s.seen,
                qPrintable(
                    u"%1: kept %2, seen %3"_qs.arg(QString::fromUtf8(s.step)).arg(kept).arg(seen)));
        }
    }

    // The guard sees the fault it is there for: the newer-IPRA mark with its SNILS match
    // through a function of the later IPRA's column, which the policies keep out of the index.
    void aNonLeakproofSnilsMatchFails() {
        IpraListSql l;
        l.setOwn({}, u"prgdt"_qs);
        QString sql = l.sql();
        const QString plain = u"n.snils_key = k_digits(kv_ipra_mo.snils)"_qs;
        QVERIFY(sql.contains(plain));
        sql.replace(plain, u"k_digits(n.snils) = k_digits(kv_ipra_mo.snils)"_qs);
        // The superuser's plan of the same text still finds the later IPRA by the index.
        db_->exec(u"create index plan_shape_snils_idx on prg (k_digits(snils), prgdt)"_qs);
        const QStringList faults = faultsOf({sql, listParams(l), true});
        db_->exec(u"drop index plan_shape_snils_idx"_qs);
        // Which fault it names depends on the plan the desk gets instead: a per-row scan of
        // prg, or the superuser's index lookup missing.
        QVERIFY2(!faults.isEmpty(),
                 "the guard passed a SNILS match the policies keep off the index");
        QVERIFY2(faults.join(u"\n"_qs).contains(u"prg is read whole once per row"_qs) ||
                     faults.join(u"\n"_qs).contains(u"plan_shape_snils_idx"_qs),
                 qPrintable(faults.join(u"\n"_qs)));
    }
};

QTEST_GUILESS_MAIN(TestPlanShape)
#include "test_plan_shape.moc"
