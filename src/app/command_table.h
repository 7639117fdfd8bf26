#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace korvel {

// One command of the program's command line: what `korvel --help` shows for it and what
// runs it. A new command is one more row in commandTable().
struct CommandEntry {
    QString name;      // the word after "korvel"
    QString synopsis;  // its arguments, as the help writes them
    QString summary;   // what it does
    QString exits;     // its exit statuses
    // Runs it with the whole command line (program name first) and returns the exit
    // status. It makes the application object it needs (see underCoreApplication).
    int (*run)(int& argc, char** argv);
};

// An option: where it applies is said in its summary. A new option is one more row in
// optionTable().
struct OptionEntry {
    QString syntax;
    QString summary;
};

const std::vector<CommandEntry>& commandTable();
const std::vector<OptionEntry>& optionTable();

// The exit statuses of the window and of the help itself.
const std::vector<OptionEntry>& exitStatusTable();

const CommandEntry* findCommand(const QString& name);

// A command that needs no more than a QCoreApplication (with Qt's translations), given its
// arguments as text.
template <int (*command)(const QStringList& arguments)>
int underCoreApplication(int& argc, char** argv);

}  // namespace korvel
