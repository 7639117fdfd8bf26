/*
 * Creates a uniquely named database for a test program by copying a template, and drops it when
 * the object goes. Creating and dropping run over short-lived admin connections to the `postgres`
 * database, as a database cannot be dropped from a connection to itself. The test's own SQL uses a
 * separate connection, opened on first use and closed before the drop. Failures surface as
 * std::runtime_error carrying the driver's text, except in the destructor, which swallows them.
 */
#include "harness/test_database.h"

#include "platform/process_setup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace korvel::test {

namespace {

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

QString connectionTo(const QString& database) {
    // Naming SERVER makes QODBC pass the text on as a connection string.
    return u"DSN=%1;SERVER=%2;PORT=%3;DATABASE=%4"_qs.arg(env("KORVEL_DSN"), env("KORVEL_PGHOST"),
                                                          env("KORVEL_PGPORT"), database);
}

// Registers the connection under its name in Qt's global list, where it stays until the caller
// removes it.
QSqlDatabase openDirect(const QString& connectionName, const QString& database) {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, connectionName);
    db.setDatabaseName(connectionTo(database));
    db.setUserName(env("KORVEL_USER"));
    db.setPassword(env("KORVEL_PASSWORD"));
    if (!db.open())
        throw std::runtime_error("cannot reach the test cluster: " +
                                 db.lastError().text().toStdString());
    return db;
}

void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((sql + u": "_qs + q.lastError().text()).toStdString());
}

}  // namespace

void TestDatabase::requireEnvironment() {
    for (const char* v : {"KORVEL_DSN", "KORVEL_PGHOST", "KORVEL_PGPORT", "KORVEL_USER"})
        if (env(v).isEmpty())
            throw std::runtime_error(std::string(v) +
                                     " is not set: run the tests through scripts/test.sh, or "
                                     "source the env.sh that scripts/db-start.sh writes");
}

TestDatabase::TestDatabase(Content content, const QString& tag) {
    requireEnvironment();
    // As the program does at start: the driver needs a UTF-8 character type for any
    // Cyrillic text, and a bare machine's environment may name none.
    useUtf8CharacterType();
    // The screen arrangement an earlier run of this program left is not this run's.
    static const bool freshUiState = [] {
        // A static initialiser, so this happens once per process: a second TestDatabase in the
        // same program leaves the saved arrangement alone.
        const QString file = qEnvironmentVariable("KORVEL_UI_STATE");
        return file.isEmpty() || !QFile::exists(file) || QFile::remove(file);
    }();
    Q_UNUSED(freshUiState);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    // A program test_grid with no tag and process id 4120 gives t_test_grid_db_4120. Lower case is
    // needed because the server folds the unquoted name in `create database`, while the connection
    // string passes it as written. Two databases alive at once in one program need different tags.
    name_ = u"t_%1_%2_%3"_qs.arg(program, tag.isEmpty() ? u"db"_qs : tag)
                .arg(QCoreApplication::applicationPid())
                .toLower();
    connectionName_ = u"test-direct-"_qs + name_;
    const QString admin = u"test-admin-"_qs + name_;
    {
        // The inner block ends the handle's life before removeDatabase, which Qt requires of a
        // connection being removed.
        QSqlDatabase db = openDirect(admin, u"postgres"_qs);
        // Process ids come round again, so a killed run may have left a database of this name.
        run(db, u"drop database if exists %1"_qs.arg(name_));
        // The last choice carries an encoding clause along with the template's name; PostgreSQL
        // allows a new encoding when copying template0.
        const QString from = content == Content::Seeded  ? u"korvel_seeded"_qs
                             : content == Content::Empty ? u"korvel_empty"_qs
                                                         : u"template0 encoding 'UTF8'"_qs;
        run(db, u"create database %1 template %2"_qs.arg(name_, from));
        db.close();
    }
    QSqlDatabase::removeDatabase(admin);
}

TestDatabase::~TestDatabase() {
    if (QSqlDatabase::contains(connectionName_)) {
        // `false` fetches the handle without reopening a closed connection.
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    const QString admin = u"test-admin-drop-"_qs + name_;
    try {
        QSqlDatabase db = openDirect(admin, u"postgres"_qs);
        // `force` ends sessions still open on the database, which would otherwise block the drop.
        run(db, u"drop database if exists %1 with (force)"_qs.arg(name_));
        db.close();
    } catch (const std::exception&) {
        // The cluster is thrown away after the run anyway.
    }
    // Stands after the try so that the name is removed even when openDirect threw after
    // registering it.
    QSqlDatabase::removeDatabase(admin);
}

ConnectionSettings TestDatabase::settings() const {
    ConnectionSettings s;
    s.dataSource = connectionTo(name_);
    s.user = env("KORVEL_USER");
    s.password = env("KORVEL_PASSWORD");
    return s;
}

ConnectionSettings TestDatabase::deskSettings(SignInMode mode) const {
    ConnectionSettings s = settings();
    s.auth = mode;
    if (mode == SignInMode::Shared) {
        s.user = env("KORVEL_APP_USER");
        s.password = env("KORVEL_APP_PASSWORD");
    } else {
        // No login is filled in for database mode: the caller supplies one.
        s.user.clear();
        s.password.clear();
    }
    return s;
}

// Later calls share the first call's connection, so session state such as temporary tables lasts
// from one exec to the next.
QSqlDatabase TestDatabase::direct() {
    if (!QSqlDatabase::contains(connectionName_))
        return openDirect(connectionName_, name_);
    return QSqlDatabase::database(connectionName_);
}

void TestDatabase::exec(const QString& sql) {
    QSqlDatabase db = direct();
    run(db, sql);
}

QVariant TestDatabase::scalar(const QString& sql) {
    QSqlDatabase db = direct();
    QSqlQuery q(db);
    // A statement that yields no row throws too; of several rows, the first one's first column is
    // returned.
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error((sql + u": "_qs + q.lastError().text()).toStdString());
    return q.value(0);
}

}  // namespace korvel::test
