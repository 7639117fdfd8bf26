#pragma once

#include "data/connection_settings.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace korvel::test {

// A database of its own for one test program, made from a template of the
// throwaway cluster that scripts/db-start.sh runs (its env.sh must be loaded)
// and dropped again at the end.
class TestDatabase {
  public:
    // Bare: no schema at all (template0), for databases made by other scripts.
    enum class Content { Empty, Seeded, Bare };

    explicit TestDatabase(Content content = Content::Seeded, const QString& tag = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Settings that reach this database through the cluster's ODBC data source, as the
    // cluster's superuser (whom row-level security does not hold).
    ConnectionSettings settings() const;
    // As a desk reaches it: shared sign-in mode through the account korvel_app, or
    // database mode, where the login dialog connects as the typed login.
    ConnectionSettings deskSettings(SignInMode mode) const;
    const QString& name() const { return name_; }

    // Direct SQL on the test database, beside the program's own connection.
    void exec(const QString& sql);
    QVariant scalar(const QString& sql);
    int count(const QString& table) { return scalar(u"select count(*) from "_qs + table).toInt(); }

    // Throws with a clear text when the cluster's environment is missing.
    static void requireEnvironment();

  private:
    QSqlDatabase direct();

    QString name_;
    QString connectionName_;
};

}  // namespace korvel::test
