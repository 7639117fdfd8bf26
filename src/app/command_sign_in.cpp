#include "app/command_sign_in.h"

#include "app/login_check.h"
#include "data/dm.h"
#include "data/errors.h"
#include "platform/version.h"

#include <QSettings>

namespace korvel {

TOrg SignInForCommand(Tdm& dm, const CommandLineSettings& cli, const QProcessEnvironment& env,
                      const QList<int>& levels) {
    QString login, password;
    const QString path = settingsFilePath(cli, env);
    if (!path.isEmpty()) {
        QSettings file(path, QSettings::IniFormat);
        login = file.value(u"signin/login"_qs).toString();
        password = file.value(u"signin/password"_qs).toString();
    }
    if (env.contains(u"KORVEL_LOGIN"_qs))
        login = env.value(u"KORVEL_LOGIN"_qs);
    if (env.contains(u"KORVEL_LOGIN_PASSWORD"_qs))
        password = env.value(u"KORVEL_LOGIN_PASSWORD"_qs);
    if (login.isEmpty())
        throw SettingsError(u"Не задан вход: signin/login в файле настроек или KORVEL_LOGIN"_qs);
    // The dialog sends what is typed in upper case; so does this.
    LoginOutcome out = attemptLogin(dm, login.toUpper(), password.toUpper(), programVersion());
    switch (out.kind) {
        case LoginOutcome::Kind::NoMatch:
            throw Error(u"Неверный логин или пароль"_qs);
        case LoginOutcome::Kind::NotAuthorised:
            throw Error(kNotAuthorisedText);
        case LoginOutcome::Kind::VersionMismatch:
            throw Error(kVersionMismatchText);
        case LoginOutcome::Kind::Accepted:
            break;
    }
    if (!levels.contains(out.org->lvl))
        throw Error(u"Уровень доступа %1 не допускает эту команду"_qs.arg(out.org->lvl));
    return *out.org;
}

}  // namespace korvel
