/*
 * Runs a child program to its end, capturing its standard output, wall time and peak memory, and
 * swaps the account variables in the environment for a scope. The child gets the environment as it
 * stands at the spawn, so an AsSharedAccount must be alive when RunChild is called.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <vector>

extern char** environ;

namespace korvel::bench {

// posix_spawn and wait4 rather than QProcess: wait4 gives the child's own peak memory.
ChildRun RunChild(const QString& program, const QStringList& arguments, bool quiet) {
    ChildRun run;
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    // These pointers lead into storage, which must stay alive and unchanged until the spawn.
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end open, the read loop below would never see end of file.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return run;
    }
    // Drained before wait4: a child that filled the pipe would block and never exit.
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // A child ended by a signal leaves exitCode at its initial value.
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.seconds = double(t.nsecsElapsed()) / 1e9;
    run.peakKiB = usage.ru_maxrss;  // KiB on Linux
    return run;
}

AsSharedAccount::AsSharedAccount()
    : user_(qgetenv("KORVEL_USER")), password_(qgetenv("KORVEL_PASSWORD")) {
    qputenv("KORVEL_USER", qgetenv("KORVEL_APP_USER"));
    qputenv("KORVEL_PASSWORD", qgetenv("KORVEL_APP_PASSWORD"));
}

// Restores the values saved before the constructor overwrote them.
AsSharedAccount::~AsSharedAccount() {
    qputenv("KORVEL_USER", user_);
    qputenv("KORVEL_PASSWORD", password_);
}

}  // namespace korvel::bench
