/*
 * Carries out the «korvel admin» commands on logins, passwords, organisations and closed IPRAs.
 * runAdminCommand parses the settings, refuses an unknown command before connecting, lets
 * authorise decide who may go on and then passes the module's connection to one handler. Each
 * handler does its writing inside one Transaction and prints its closing message only after the
 * commit, so that message means the change is stored. Passwords come from standard input and reach
 * the server only as a masked secret. The exit status is 0 for success, 1 for a reported Error and
 * 2 for wrong usage.
 */
#include "app/admin_commands.h"

#include "app/command_sign_in.h"
#include "app/command_table.h"
#include "app/report_options.h"
#include "data/connection_settings.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/password_secret.h"
#include "platform/terminal_echo.h"

#include <QDate>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>
#include <cstdio>

namespace korvel {
namespace {

const QString kAdmin = u"admin"_qs;

// The admin command's forms as the help lists them, one a line.
int usage(QTextStream& err) {
    // The result of findCommand is used unchecked, so the command table must hold an entry for
    // admin. Its synopsis is cut at each " | ", which therefore may stand only between two forms,
    // not inside one.
    const QStringList forms = findCommand(kAdmin)->synopsis.split(u" | "_qs);
    err << u"Использование: korvel admin "_qs << forms.join(u"\n               korvel admin "_qs)
        << u"\n(и --settings ФАЙЛ, --dsn ИМЯ, --user ИМЯ, как у программы; пароль читается со "
           u"стандартного ввода; справка: korvel --help)\n"_qs;
    return 2;
}

// The password typed on standard input, as the login dialog sends it: in upper case.
QString passwordFromInput(QTextStream& err) {
    QString typed;
    {
        // Typed on a terminal, the password is not shown.
        TerminalEchoOff hidden;
        // The prompt goes to the error stream, which keeps standard output for results, and is
        // flushed because no line end follows it. Only one line is read, so further input is
        // ignored. The block ends before the checks below, so their messages come when the echo
        // guard is already gone.
        if (hidden.active()) {
            err << u"Пароль: "_qs;
            err.flush();
        }
        QTextStream in(stdin);
        typed = in.readLine();
    }
    if (typed.isEmpty())
        throw SettingsError(u"Нет пароля на стандартном вводе"_qs);
    // Typing abc1 stores ABC1 and prints the notice; input already in capitals passes without a
    // word.
    const QString password = typed.toUpper();
    if (password != typed)
        err << u"Пароль записан заглавными буквами: так его посылает окно входа\n"_qs;
    return password;
}

// The secret of a password in the form it travels in: masked with a pad the server hands
// out for the one statement that takes it (in the same transaction).
QString secretForServer(Connection& c, const QString& password) {
    // The caller must have its Transaction open before this and use the result in its next
    // statement. The pad arrives as base64 text and is decoded before it is laid over the secret,
    // not over the password itself.
    QSqlQuery q = c.run(u"select korvel_secret_pad()"_qs, {});
    if (!q.next())
        throw DbError(u"Сервер не выдал маску для пароля"_qs);
    const QByteArray pad = QByteArray::fromBase64(q.value(0).toString().toLatin1());
    q.finish();
    return maskedSecret(passwordSecret(password), pad);
}

// Level 10, or the owner's administrator, who may run these on a database without logins.
void authorise(Tdm& module, const CommandLineSettings& cli, const QProcessEnvironment& env) {
    Connection& c = module.conPg;
    c.ensureOpen();
    // The question is about session_user, the role that logged in to the server, which a SET ROLE
    // does not change. A member of korvel_owner returns here without a program login, which is how
    // the first login of an empty database can be made; everyone else must sign in with level 10.
    QSqlQuery q = c.run(u"select pg_has_role(session_user, 'korvel_owner', 'MEMBER')"_qs, {});
    if (q.next() && q.value(0).toBool())
        return;
    SignInForCommand(module, cli, env, {10});
}

int addLogin(Connection& c, const QStringList& args, QTextStream& out, QTextStream& err) {
    QString name, level, org;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // An option counts only when a value follows it. A trailing --level, an unknown option or
        // a second name falls through to the usage text; an option given twice keeps its last
        // value.
        if ((a == u"--level" || a == u"--org") && i + 1 < args.size())
            (a == u"--level" ? level : org) = args.at(++i);
        else if (name.isEmpty() && !a.startsWith(u"--"))
            name = a;
        else
            return usage(err);
    }
    bool levelOk = false, orgOk = false;
    // An option left out is still an empty text here, which toInt refuses, so --level and --org
    // are both required without a check of their own.
    const int lvl = level.toInt(&levelOk);
    const int orgId = org.toInt(&orgOk);
    if (name.isEmpty() || !levelOk || !orgOk)
        return usage(err);
    // Read after the arguments are checked, so a mistyped command asks for no password, and before
    // the Transaction, so none stays open while somebody types.
    const QString password = passwordFromInput(err);
    Transaction t(c);
    const QString secret = secretForServer(c, password);
    c.run(u"select korvel_add_login(?, ?, ?, ?)"_qs, {name, lvl, orgId, secret});
    t.commit();
    out << u"Логин %1 добавлен: уровень %2, организация %3\n"_qs.arg(name).arg(lvl).arg(orgId);
    return 0;
}

// An organisation of the dictionary, for the first login of an empty database above all:
// add-login needs the id it prints.
int addOrg(Connection& c, const QStringList& args, QTextStream& out, QTextStream& err) {
    QString name, shortName, inn, ogrn;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if ((a == u"--short" || a == u"--inn" || a == u"--ogrn") && i + 1 < args.size())
            (a == u"--short" ? shortName : a == u"--inn" ? inn : ogrn) = args.at(++i).trimmed();
        else if (name.isEmpty() && !a.startsWith(u"--"))
            name = a.trimmed();
        else
            return usage(err);
    }
    // Both texts were trimmed above, so a name or short name of blanks alone counts as missing.
    if (name.isEmpty() || shortName.isEmpty())
        return usage(err);
    // INN and OGRN not given are empty texts, as the dictionary page stores them.
    Transaction t(c);
    // The name must match exactly, letter case included; if several rows bear it, the lowest id is
    // the one reported.
    QSqlQuery q = c.run(u"select id from rhb_exc where name = ? order by id limit 1"_qs, {name});
    if (q.next())
        throw Error(u"Организация «%1» уже есть в справочнике под номером %2"_qs.arg(
            name, q.value(0).toString()));
    q.finish();
    q = c.run(u"insert into rhb_exc (name, scode, inn, ogrn) values (?, ?, ?, ?) returning id"_qs,
              {name, shortName, inn.isNull() ? u""_qs : inn, ogrn.isNull() ? u""_qs : ogrn});
    if (!q.next())
        throw Error(u"Организация не добавлена"_qs);
    const int id = q.value(0).toInt();
    q.finish();
    t.commit();
    out << u"Организация «%1» добавлена под номером %2\n"_qs.arg(name).arg(id);
    return 0;
}

int setPassword(Connection& c, const QString& name, QTextStream& out, QTextStream& err) {
    const QString password = passwordFromInput(err);
    Transaction t(c);
    QSqlQuery q = c.run(u"select korvel_login_id(?)"_qs, {name});
    // A null id is treated like a missing row: the login does not exist, and the error leaves
    // before anything is written.
    if (!q.next() || q.value(0).isNull())
        throw Error(u"Логина %1 нет"_qs.arg(name));
    const int id = q.value(0).toInt();
    q.finish();
    // The argument is worked out before the outer run starts, so the pad has been fetched and its
    // query finished by the time korvel_set_secret is sent.
    c.run(u"select korvel_set_secret(?, ?)"_qs, {id, secretForServer(c, password)});
    t.commit();
    out << u"Пароль логина %1 задан\n"_qs.arg(name);
    return 0;
}

int disableLogin(Connection& c, const QString& name, QTextStream& out) {
    Transaction t(c);
    // Unlike setPassword, this looks up no id first: the name goes to the server function as
    // typed.
    c.run(u"select korvel_disable_login(?)"_qs, {name});
    t.commit();
    out << u"Логин %1 отключён\n"_qs.arg(name);
    return 0;
}

// Lifts the lock that failed sign-ins put on a login name.
int unlockLogin(Connection& c, const QString& name, QTextStream& out) {
    Transaction t(c);
    QSqlQuery q = c.run(u"select korvel_unlock_login(?)"_qs, {name});
    // A login that was not locked is no error: false, null or no row only changes the wording, and
    // the exit status stays 0.
    const bool wasLocked = q.next() && q.value(0).toBool();
    q.finish();
    t.commit();
    out << (wasLocked ? u"Вход логина %1 открыт\n"_qs : u"Вход логина %1 не был закрыт\n"_qs)
               .arg(name);
    return 0;
}

int migratePasswords(Connection& c, QTextStream& out) {
    Transaction t(c);
    struct Row {
        int id;
        QString login, stored;
    };
    // The rows are copied out and the query closed before the loop, because each password sends
    // two more statements over the same connection. Every row needs a pad of its own, as a pad
    // serves one statement only.
    QList<Row> rows;
    {
        QSqlQuery q = c.run(u"select id, login, passw from korvel_clear_text_logins()"_qs, {});
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    }
    for (const Row& r : rows) {
        // The stored text is what the login dialog sent: it becomes the password as it is.
        c.run(u"select korvel_set_secret(?, ?)"_qs, {r.id, secretForServer(c, r.stored)});
        // Names are listed as they are converted, ahead of the commit; only the count printed at
        // the end confirms them. With nothing left to convert that count is 0.
        out << r.login << '\n';
    }
    t.commit();
    out << u"Пароли переведены в хеш: %1\n"_qs.arg(rows.size());
    return 0;
}

// Closing an IPRA without execution, as «Закрыть ИПРА…» does: ID --reason N [--date DATE]
// [--note TEXT]; the date is today unless given. Each refusal is said and nothing written.
int closeIpra(Connection& c, const QStringList& args, QTextStream& out, QTextStream& err) {
    QString id, reason, note;
    QDate date = QDate::currentDate();
    try {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args.at(i);
            if (a == u"--reason" && i + 1 < args.size())
                reason = args.at(++i);
            else if (a == u"--date" && i + 1 < args.size())
                date = dateOption(a, args.at(++i));
            else if (a == u"--note" && i + 1 < args.size())
                note = args.at(++i).trimmed();
            else if (id.isEmpty() && !a.startsWith(u"--"))
                id = a;
            else
                return usage(err);
        }
    } catch (const UsageError& e) {
        // A bad date is reported here with the usage text and status 2, like the other argument
        // mistakes, rather than leaving the handler as an exception.
        err << e.text << '\n';
        return usage(err);
    }
    bool idOk = false, reasonOk = false;
    const int prgId = id.toInt(&idOk);
    const int reasonId = reason.toInt(&reasonOk);
    if (!idOk || !reasonOk)
        return usage(err);
    // Exactly 1000 characters still pass. The check comes before the Transaction, so an overlong
    // note costs no query.
    if (note.size() > 1000)
        throw Error(u"Комментарий длиннее 1000 знаков: ИПРА не закрыта"_qs);
    Transaction t(c);
    // The left join lets one query tell two refusals apart: no row means there is no such IPRA, a
    // row with true means it is closed already.
    QSqlQuery ipra = c.run(
        u"select p.prgnum, c.prgid is not null from prg p left join "
        "k_ipra_close c on c.prgid = p.id where p.id = ?"_qs,
        {prgId});
    if (!ipra.next())
        throw Error(u"ИПРА %1 нет в базе: не закрыта"_qs.arg(prgId));
    const QString number = ipra.value(0).toString();
    if (ipra.value(1).toBool())
        throw Error(u"ИПРА %1 (№ %2) уже закрыта"_qs.arg(prgId).arg(number));
    ipra.finish();
    // The name read here serves twice, as proof that the reason exists and as the wording of the
    // closing message.
    QSqlQuery why = c.run(u"select name from k_close_reason where id = ?"_qs, {reasonId});
    if (!why.next())
        throw Error(u"Причины закрытия %1 нет в справочнике: ИПРА не закрыта"_qs.arg(reasonId));
    const QString words = why.value(0).toString();
    why.finish();
    c.run(u"insert into k_ipra_close (prgid, reason_id, dt, note) values (?, ?, ?, ?)"_qs,
          {prgId, reasonId, date, note});
    t.commit();
    // The last three texts go in through a single arg call, so a percent sign in the number or the
    // reason is not taken for a placeholder.
    out << u"ИПРА %1 (№ %2) закрыта %3: %4\n"_qs.arg(prgId).arg(
        number, date.toString(u"dd.MM.yyyy"_qs), words);
    return 0;
}

// Reopening a closed IPRA (a mistake undone).
int reopenIpra(Connection& c, const QString& id, QTextStream& out, QTextStream& err) {
    bool ok = false;
    const int prgId = id.toInt(&ok);
    if (!ok)
        return usage(err);
    Transaction t(c);
    // One statement both deletes and tells whether there was anything to delete. No returned row
    // covers an unknown IPRA as well as one that is open.
    QSqlQuery q = c.run(u"delete from k_ipra_close where prgid = ? returning prgid"_qs, {prgId});
    if (!q.next())
        throw Error(u"ИПРА %1 не закрыта"_qs.arg(prgId));
    q.finish();
    t.commit();
    out << u"ИПРА %1 открыта вновь\n"_qs.arg(prgId);
    return 0;
}

}  // namespace

bool isAdminCommand(const QStringList& arguments) {
    try {
        // Parsing first lets settings stand before the command, as in «korvel --user NAME admin
        // unlock LOGIN», where rest begins at admin.
        return parseCommandLine(arguments).rest.value(0) == kAdmin;
    } catch (const SettingsError&) {
        // When the settings cannot be parsed, the raw word after the program name decides, so that
        // runAdminCommand can report the parse error.
        return arguments.value(1) == kAdmin;
    }
}

int runAdminCommand(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    CommandLineSettings cli;
    try {
        cli = parseCommandLine(arguments);
    } catch (const SettingsError& e) {
        err << e.text() << '\n';
        return usage(err);
    }
    const QStringList rest = cli.rest.mid(1);
    const QString command = rest.value(0);
    const QStringList args = rest.mid(1);
    // The commands taking a single name are checked here in full, which is what makes args.first()
    // valid below. add-login, add-org and close-ipra check their own arguments, so their usage
    // errors appear only after connecting and authorising.
    const bool known =
        (command == u"add-login") || (command == u"add-org") ||
        ((command == u"set-password" || command == u"disable-login" || command == u"unlock") &&
         args.size() == 1 && !args.first().startsWith(u"--")) ||
        (command == u"migrate-passwords" && args.isEmpty()) || command == u"close-ipra" ||
        (command == u"reopen-ipra" && args.size() == 1);
    if (!known)
        return usage(err);
    try {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        Tdm module(resolveConnectionSettings(cli, env));
        authorise(module, cli, env);
        Connection& c = module.conPg;
        if (command == u"add-login")
            return addLogin(c, args, out, err);
        if (command == u"add-org")
            return addOrg(c, args, out, err);
        if (command == u"set-password")
            return setPassword(c, args.first(), out, err);
        if (command == u"disable-login")
            return disableLogin(c, args.first(), out);
        if (command == u"unlock")
            return unlockLogin(c, args.first(), out);
        if (command == u"close-ipra")
            return closeIpra(c, args, out, err);
        if (command == u"reopen-ipra")
            return reopenIpra(c, args.first(), out, err);
        // Only migrate-passwords is left at this point. A command added to the known list needs
        // its own branch above, or it would run the migration.
        return migratePasswords(c, out);
    } catch (const Error& e) {
        // Flushed first so that lines already printed, such as migrated logins, come out ahead of
        // the error.
        out.flush();
        err << e.text() << '\n';
        return 1;
    }
}

}  // namespace korvel
