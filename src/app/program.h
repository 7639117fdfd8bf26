#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

struct CommandEntry;

// What the command line asks for, read before any application object exists: without a
// display only the window needs one.
struct ProgramRequest {
    enum class Kind { Window, Help, Version, Command, UsageError };
    Kind kind = Kind::Window;
    const CommandEntry* command = nullptr;  // for Command
    QString error;                          // for UsageError
    bool platformGiven = false;             // the window's -platform option is on the line
};

ProgramRequest readCommandLine(const QStringList& arguments);

QString helpText();
QString versionText();
QString usageErrorText(const QString& error);

// The whole program: the command line first, then the command or the window. Returns the
// exit status.
int runProgram(int& argc, char** argv);

}  // namespace korvel
