/*
 * Gives the text of the about box and reads the server's share of its facts. ReadServerFacts sets
 * only database, server and login; the version, organisation, level and kind of sign-in have to be
 * put in by the caller before AboutText.
 */
#include "app/about_text.h"

#include "data/connection.h"

#include <QSqlQuery>

namespace korvel {

// An empty text is shown as «не известно», but the level is a plain number, so 0 is printed
// whether set or left at its default.
QString AboutText(const AboutFacts& f) {
    const QString unknown = u"не известно"_qs;
    const auto or_ = [&unknown](const QString& v) { return v.isEmpty() ? unknown : v; };
    return u"Программное обеспечение ИПРА\n"
           "Версия: %1\n\n"
           "Сервер: %2\n"
           "База данных: %3\n\n"
           "Логин: %4\n"
           "Организация: %5\n"
           "Уровень доступа: %6\n"
           "Вход: %7"_qs
               .arg(or_(f.version), or_(f.server), or_(f.database), or_(f.login),
                    or_(f.organisation))
               .arg(f.level)
               .arg(f.databaseSignIn
                        ? u"собственная учётная запись сервера для каждого логина"_qs
                        : u"общая учётная запись сервера, логин проверяет программа"_qs);
}

void ReadServerFacts(Connection& connection, AboutFacts& facts) {
    // A local socket has no address: the server is then this computer.
    QSqlQuery q = connection.run(
        u"select current_database(), coalesce(host(inet_server_addr()), 'этот компьютер') || "
        "':' || coalesce(inet_server_port()::text, current_setting('port')), "
        "(select m.login from korvel_me() m)"_qs);
    // Without a row the facts keep what they held before.
    if (!q.next())
        return;
    facts.database = q.value(0).toString();
    facts.server = q.value(1).toString();
    facts.login = q.value(2).toString();
}

}  // namespace korvel
