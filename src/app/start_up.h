#pragma once

#include <QStringList>

namespace korvel {

// The program body: the windows, the data module and the login, in the
// order the program has always started in. Returns the exit code.
int runGui(int& argc, char** argv);

// "korvel hash-password": reads a password on standard input and prints the
// hash to store in k_login.passw.
int runHashPassword();

}  // namespace korvel
