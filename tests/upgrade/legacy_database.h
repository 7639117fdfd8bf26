#pragma once

#include "harness/test_database.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel::test {

// The tables the older program kept, each of which an upgrade must keep row for row.
inline const QStringList kLegacyTables = {
    u"prg"_qs,       u"k_person"_qs,   u"k_address"_qs, u"k_doc"_qs,   u"k_ipra_evnt"_qs,
    u"k_ipra_mo"_qs, u"k_mo_names"_qs, u"rhb_exc"_qs,   u"k_login"_qs, u"k_vars"_qs,
    u"k_evdt"_qs,    u"rhb_evnt"_qs,   u"rhb_res"_qs,   u"rhb_dic"_qs, u"k_ev_dic"_qs};

struct ScriptRun {
    int exitCode = -1;
    QString out;
    QString err;
    QString all() const { return out + err; }
};

// A database of the older program's shape (tests/data/legacy_schema.sql and
// legacy_rows.sql) and the scripts an administrator runs on it: psql, pg_dump and
// db/provision.sh, as the cluster's superuser.
class LegacyDatabase {
  public:
    LegacyDatabase(int ipras, const QString& loginSuffix);
    TestDatabase& db() { return db_; }
    const QString& name() const { return db_.name(); }

    // What a table holds, in the columns given, one line per row in a fixed order.
    QString rows(const QString& table, const QStringList& columns);
    // Every table's rows in the columns the table has now.
    QMap<QString, QStringList> columns();
    QMap<QString, QString> snapshot(const QMap<QString, QStringList>& columns);
    // The whole database as pg_dump writes it: definitions, rights and rows.
    QString dump();
    static QString dumpOf(const QString& database, const QStringList& options = {});

    ScriptRun psql(const QString& sql);
    ScriptRun provision(const QStringList& arguments = {},
                        const std::function<void(qint64)>& whileRunning = {});
    // The environment of the scripts: the cluster as its superuser.
    static QProcessEnvironment scriptEnvironment();
    static ScriptRun run(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& env,
                         const std::function<void(qint64)>& whileRunning = {});

  private:
    TestDatabase db_;
};

}  // namespace korvel::test
