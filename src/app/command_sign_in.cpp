/*
 * Turns the configured credentials into the organisation a command acts for. The connection's mode
 * decides where login and password come from; attemptLogin then judges them, and the level is
 * checked last. Each refusal leaves as an exception, so a caller that gets a TOrg back has passed
 * every check.
 */
#include "app/command_sign_in.h"

#include "app/login_check.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/settings_values.h"
#include "platform/version.h"

#include <QSettings>
#include <QStringList>

namespace korvel {

// Reads the settings file on each call; a caller that already holds its values uses the other
// overload.
TOrg SignInForCommand(Tdm& dm, const CommandLineSettings& cli, const QProcessEnvironment& env,
                      const QList<int>& levels) {
    return SignInForCommand(dm, SettingsValues::Read(settingsFilePath(cli, env)), env, levels);
}

TOrg SignInForCommand(Tdm& dm, const SettingsValues& file, const QProcessEnvironment& env,
                      const QList<int>& levels) {
    QString login, password;
    const ConnectionSettings& connection = dm.conPg.settings();
    if (connection.auth == SignInMode::Database) {
        // The server checks the account's password as the connection opens.
        login = connection.user;
        password = connection.password;
    } else {
        login = file.value(u"signin/login"_qs).toString();
        password = file.value(u"signin/password"_qs).toString();
        // Being set is what counts: a variable set to an empty string still replaces the file's
        // value, and an empty login is then refused below.
        if (env.contains(u"KORVEL_LOGIN"_qs))
            login = env.value(u"KORVEL_LOGIN"_qs);
        if (env.contains(u"KORVEL_LOGIN_PASSWORD"_qs))
            password = env.value(u"KORVEL_LOGIN_PASSWORD"_qs);
        if (login.isEmpty())
            throw SettingsError(
                u"Не задан вход: signin/login в файле настроек или KORVEL_LOGIN"_qs);
        // The dialog sends what is typed in upper case; so does this.
        login = login.toUpper();
        password = password.toUpper();
    }
    LoginOutcome out = attemptLogin(dm, login, password, programVersion());
    switch (out.kind) {
        case LoginOutcome::Kind::NoMatch:
            throw Error(u"Неверный логин или пароль (%1)"_qs.arg(login));
        case LoginOutcome::Kind::Accepted:
            break;
        default:
            throw Error(refusalText(out, login));
    }
    // The level must be in the list itself, not merely above its lowest: with {8, 10}, level 9 is
    // refused.
    if (!levels.contains(out.org->lvl)) {
        QStringList accepted;
        for (int l : levels)
            accepted.append(QString::number(l));
        throw Error(u"Уровень доступа %1 не допускает эту команду (нужен %2)"_qs.arg(out.org->lvl)
                        .arg(accepted.join(u", "_qs)));
    }
    return *out.org;
}

}  // namespace korvel
