/*
 * Lists ODBC data sources and drivers by walking the driver manager's own enumerations. Each
 * function opens an environment for the one call, asks for the first entry and then for the next
 * until a call no longer succeeds. The end of the list and an error look the same here, so the
 * names gathered so far are returned in either case.
 */
#include "platform/odbc_catalog.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace korvel {

namespace {

QString fromOdbc(const SQLWCHAR* text, SQLSMALLINT length) {
    // The cast below is valid only for two-byte units; with a wider SQLWCHAR the build stops
    // instead of garbling names.
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide text is UTF-16");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// An environment handle of its own, freed on every way out.
class OdbcEnvironment {
  public:
    OdbcEnvironment() {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
            // Keeps the null handle as the one sign of failure, for the destructor and for
            // callers.
            env_ = SQL_NULL_HENV;
            return;
        }
        // The version must be declared before the handle is used, or the driver manager refuses
        // the calls with a sequence error.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~OdbcEnvironment() {
        if (env_ != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    OdbcEnvironment(const OdbcEnvironment&) = delete;
    OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;
    SQLHENV handle() const { return env_; }

  private:
    SQLHENV env_ = SQL_NULL_HENV;
};

}  // namespace

QStringList odbcDataSources() {
    QStringList names;
    OdbcEnvironment env;
    if (env.handle() == SQL_NULL_HENV)
        return names;
    SQLWCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLWCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSourcesW(env.handle(), direction, name, SQL_MAX_DSN_LENGTH + 1,
                                         &nameLength, description, 512, &descriptionLength))) {
        // The reported length is that of the full name even when the buffer cut it short, so it is
        // capped at what the buffer holds.
        const QString n = fromOdbc(name, qMin<SQLSMALLINT>(nameLength, SQL_MAX_DSN_LENGTH));
        // A user and a system source may share a name; it is listed once.
        if (!n.isEmpty() && !names.contains(n))
            names.append(n);
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

QStringList odbcDrivers() {
    QStringList names;
    OdbcEnvironment env;
    if (env.handle() == SQL_NULL_HENV)
        return names;
    SQLWCHAR name[256];
    SQLWCHAR attributes[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // Attributes too long for the buffer give SQL_SUCCESS_WITH_INFO, which still counts as
    // success, so the walk goes on.
    while (SQL_SUCCEEDED(SQLDriversW(env.handle(), direction, name, 256, &nameLength, attributes,
                                     1024, &attributesLength))) {
        // 255 is the buffer less its terminator: a reported length of 300 reads 255 characters.
        const QString n = fromOdbc(name, qMin<SQLSMALLINT>(nameLength, 255));
        if (!n.isEmpty() && !names.contains(n))
            names.append(n);
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

}  // namespace korvel
