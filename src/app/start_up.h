#pragma once

#include "app/connection_start.h"

#include <QIcon>
#include <QStringList>

namespace korvel {

// The program body: the windows, the data module and the login, in the
// order the program has always started in. Returns the exit code.
int runGui(int& argc, char** argv);

// From the data module to the closed main window, once per sign-in: when the
// user picks «Сменить пользователя» the window closes and all of it starts
// again with the login. Needs the application object; returns the exit code.
// editSettings, when given, is offered in the login dialog as «Параметры…».
int runSessions(ConnectionSettings settings, const SettingsEditor& editSettings = {});

// The program's icon (the one the desktop entry shows), for every window.
QIcon programIcon();

}  // namespace korvel
