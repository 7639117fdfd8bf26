/*
 * Tries connection settings on a connection of its own and turns the outcome into Russian text for
 * the user. checkConnection opens the connection and runs one query. When opening fails, the
 * driver's words are cut out of the error, and connectionFailureReason matches them against known
 * phrases to choose a sentence filled from the settings. An unknown message gives an empty string,
 * which checkConnection replaces with a general sentence.
 */
#include "data/connection_check.h"

#include "data/connection.h"
#include "data/errors.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace korvel {

namespace {

// KEY=value of a connection string, keys in any case; empty for a data-source name.
QString connectionKey(const ConnectionSettings& s, const QString& key) {
    if (!s.dataSource.contains(u'='))
        return {};
    // Each part is cut at its first '=', so a value may contain more of them; a part with no key
    // before the sign is passed over. The first match wins: in "Driver=x;Server=db1;Port=5433",
    // SERVER gives "db1". A key with an empty value looks the same to the caller as an absent one.
    for (const QString& part : s.dataSource.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

// Gives «db1:5433», or «db1» when no port is set. A plain data-source name carries no SERVER key,
// so general words complete the sentence instead.
QString serverName(const ConnectionSettings& s) {
    const QString server = connectionKey(s, u"SERVER"_qs);
    if (server.isEmpty())
        return u"базы данных"_qs;
    const QString port = connectionKey(s, u"PORT"_qs);
    return u"«%1»"_qs.arg(port.isEmpty() ? server : server + u':' + port);
}

// The driver's words out of the text Connection::open() throws.
QString driverWords(const QString& text) {
    const QString mark = u"Сообщение драйвера: "_qs;
    const qsizetype at = text.indexOf(mark);
    // libpq breaks its message over indented lines; one line reads better in a label.
    return (at < 0 ? text : text.mid(at + mark.size())).simplified();
}

}  // namespace

// The first test that matches returns, so the order of the tests is part of the result: a new
// phrase belongs above any broader one that the same message could also contain.
QString connectionFailureReason(const QString& driverText, const ConnectionSettings& s) {
    const auto says = [&](const char* words) {
        return driverText.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    const QString database = connectionKey(s, u"DATABASE"_qs);
    // Comes before the driver test because unixODBC marks this message with "[Driver Manager]" and
    // would otherwise have it reported as a missing driver.
    if (says("Data source name not found") || says("IM002"))
        return u"Источник данных ODBC «%1» не найден: выберите его из списка или опишите в "
               u"настройках ODBC (odbc.ini)."_qs.arg(s.dataSource);
    if (says("Can't open lib") || says("IM003") || (says("Driver Manager") && says("driver")))
        return u"Драйвер ODBC не найден: проверьте, что psqlODBC установлен (пакет "
               u"odbc-postgresql) и что имя драйвера указано верно."_qs;
    if (says("password authentication failed") || says("authentication failed"))
        return u"Сервер отклонил вход пользователя «%1»: неверный пароль или имя пользователя."_qs
            .arg(s.user);
    if (says("no password supplied") || says("fe_sendauth"))
        return u"Сервер требует пароль пользователя «%1»: укажите его."_qs.arg(s.user);
    static const QRegularExpression role(u"role \"[^\"]*\" does not exist"_qs);
    if (role.match(driverText).hasMatch())
        return u"На сервере нет пользователя «%1»."_qs.arg(s.user);
    static const QRegularExpression db(u"database \"([^\"]*)\" does not exist"_qs);
    // A plain data-source name yields no DATABASE key; the name is then taken from the server's
    // message.
    if (const auto m = db.match(driverText); m.hasMatch())
        return u"На сервере нет базы данных «%1»: проверьте имя базы или подготовьте её "
               u"командой korvel-provision."_qs.arg(database.isEmpty() ? m.captured(1) : database);
    // Comes before the SSL test because the server's pg_hba.conf refusal can itself mention SSL.
    if (says("pg_hba.conf"))
        return u"Сервер не разрешает вход с этого компьютера этому пользователю (pg_hba.conf "
               u"на сервере)."_qs;
    if (says("could not translate host name") || says("Name or service not known") ||
        says("nodename nor servname"))
        return u"Адрес сервера %1 не найден: проверьте имя сервера."_qs.arg(serverName(s));
    if (says("SSL") || says("certificate"))
        return u"Не удалось установить защищённое соединение с сервером %1: проверьте режим "
               u"шифрования (sslmode) и сертификаты."_qs.arg(serverName(s));
    if (says("Connection refused") || says("could not connect") || says("timeout expired") ||
        says("timed out") || says("No route to host") || says("Network is unreachable") ||
        says("server closed the connection"))
        return u"Сервер %1 не отвечает: проверьте адрес и порт, запущен ли сервер PostgreSQL "
               u"и доступен ли он по сети."_qs.arg(serverName(s));
    return {};
}

ConnectionCheck checkConnection(const ConnectionSettings& settings) {
    ConnectionCheck check;
    try {
        Connection c(settings);
        // Only a DbError from open() gets an explanation added; an Error that reaches the outer
        // handler is shown with its own text.
        try {
            c.open();
        } catch (const DbError& e) {
            const QString words = driverWords(e.text());
            QString reason = connectionFailureReason(words, settings);
            if (reason.isEmpty())
                reason = u"Не удалось соединиться с базой данных."_qs;
            check.text = reason + u"\nСообщение драйвера: "_qs + words;
            return check;
        }
        QSqlQuery q(c.database());
        q.setForwardOnly(true);
        // It is enough that the statement runs; whether it returns a row is not looked at. ok is
        // still false here, so the early return reports a failure.
        if (!q.exec(u"select val from k_vars where name = 'AppVer'"_qs)) {
            check.text =
                u"Соединение установлено, но в базе данных нет таблиц программы: "
                u"подготовьте её командой korvel-provision.\nСообщение драйвера: "_qs +
                q.lastError().text().trimmed();
            return check;
        }
        q.finish();
        check.ok = true;
        check.text = u"Соединение установлено: "_qs + c.description();
    } catch (const Error& e) {
        check.text = e.text();
    }
    return check;
}

}  // namespace korvel
