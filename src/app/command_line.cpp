#include "app/command_line.h"

#include "app/command_sign_in.h"
#include "app/login_check.h"
#include "app/run_settings.h"
#include "platform/version.h"

#include "data/connection_settings.h"
#include "data/dm.h"
#include "data/errors.h"
#include "import/collect_xml_files.h"
#include "import/harvest_run.h"
#include "import/import_run.h"
#include "import/run_lock.h"
#include "import/run_texts.h"
#include "import/safe_text.h"
#include "import/sender_overrides.h"
#include "platform/settings_warning.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#define KORVEL_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define KORVEL_ISATTY(f) isatty(fileno(f))
#endif

namespace korvel {
namespace {

const QString kImport = u"import"_qs;
constexpr int kSomeRefused = 3;
constexpr int kAnotherRun = 4;
constexpr int kSomeNotMoved = 5;
const QString kHarvest = u"harvest"_qs;

// Log lines on standard output. On a terminal the status text is one line kept up to date
// under the log; into a file (a scheduler's log) it is written as a line of its own every
// 1,000 files or 10 seconds, and once more as the run left it, so that a run killed half way
// leaves its count in the log.
class TerminalReport : public RunReport {
  public:
    TerminalReport() : terminal_(KORVEL_ISATTY(stdout)) { sinceLine_.start(); }

    void log(const QString& line) override {
        clearStatus();
        out_ << SafeText(line) << '\n';
        drawStatus();
    }
    void progress(int done, int total) override {
        status_ = ProcessedText(done);
        total_ = total;
        if (!terminal_ && (done % 1000 == 0 || sinceLine_.hasExpired(10000))) {
            out_ << status_ << u" из "_qs << total_ << '\n';
            sinceLine_.restart();
        }
        drawStatus();
    }
    void message(const QString& text) override {
        clearStatus();
        out_.flush();
        err_ << text << '\n';
        err_.flush();
        drawStatus();
    }
    // The status as the run left it, on a line of its own.
    void finish() {
        clearStatus();
        if (!status_.isEmpty()) {
            out_ << status_ << '\n';
        }
        out_.flush();
        status_.clear();
    }

  private:
    void drawStatus() {
        if (terminal_ && !status_.isEmpty()) {
            out_ << '\r' << status_ << u" из "_qs << total_;
            shown_ = true;
        }
        out_.flush();
    }
    void clearStatus() {
        if (shown_) {
            out_ << "\r\033[K";
            shown_ = false;
        }
    }

    QTextStream out_{stdout};
    QTextStream err_{stderr};
    bool terminal_;
    QElapsedTimer sinceLine_;
    bool shown_ = false;
    QString status_;
    int total_ = 0;
};

int usage(QTextStream& err) {
    err << u"Использование: korvel import ПАПКА [--jobs N] [--force] [--move-done ПАПКА] "
           u"[--move-failed ПАПКА] | korvel harvest ПАПКА; обе: [--wait СЕКУНДЫ] [--settings "
           u"ФАЙЛ] [--dsn ИМЯ] [--user ИМЯ]; справка: korvel --help\n"_qs;
    return 2;
}

// The options of the file commands, taken out of `rest`; false on a faulty one.
bool takeRunOptions(QStringList& rest, ImportSettings& settings) {
    for (qsizetype i = 0; i < rest.size();) {
        if (rest[i] == u"--force"_qs) {
            settings.force = true;
            rest.remove(i);
        } else if (rest[i] == u"--move-done"_qs || rest[i] == u"--move-failed"_qs) {
            const QString folder = rest.value(i + 1);
            if (folder.isEmpty() || folder.startsWith(u"--"_qs))
                return false;
            (rest[i] == u"--move-done"_qs ? settings.moveDone : settings.moveFailed) = folder;
            rest.remove(i, 2);
        } else if (rest[i] == u"--jobs"_qs) {
            bool ok = false;
            settings.jobs = rest.value(i + 1).toInt(&ok);
            if (!ok || settings.jobs < 1 || settings.jobs > 64)
                return false;
            rest.remove(i, 2);
        } else if (rest[i] == u"--wait"_qs) {
            bool ok = false;
            settings.waitSeconds = rest.value(i + 1).toInt(&ok);
            if (!ok || settings.waitSeconds < 0)
                return false;
            rest.remove(i, 2);
        } else if (rest[i].startsWith(u"--"_qs)) {
            return false;
        } else {
            ++i;
        }
    }
    return true;
}

// The program's version against the database's, as the login checks them.
void requireMatchingVersion(Tdm& module) {
    if (RequiredAppVersion(module) != programVersion())
        throw Error(kVersionMismatchText);
}

}  // namespace

bool isFileCommand(const QStringList& arguments) {
    QString command;
    try {
        command = parseCommandLine(arguments).rest.value(0);
    } catch (const SettingsError&) {
        command = arguments.value(1);  // a faulty option: runFileCommand says so
    }
    return command == kImport || command == kHarvest;
}

int runFileCommand(const QStringList& arguments) {
    QTextStream err(stderr);
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    CommandLineSettings cli;
    try {
        cli = parseCommandLine(arguments);
    } catch (const SettingsError& e) {
        err << e.text() << '\n';
        return usage(err);
    }
    ImportSettings settings;
    // As many files at once as there are cores, up to 8: beyond that the server's own work
    // per file is what limits the run.
    settings.jobs = qBound(1, QThread::idealThreadCount(), 8);
    if (!takeRunOptions(cli.rest, settings) || cli.rest.size() != 2) {
        return usage(err);
    }
    const QString folder = cli.rest.at(1);
    for (const QString& dir : {folder, settings.moveDone, settings.moveFailed}) {
        if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
            err << u"Папка не найдена: "_qs << QDir::toNativeSeparators(dir) << '\n';
            return 2;
        }
    }
    // Moved into the folder it is read from, a file would come back every run.
    for (const QString& dir : {settings.moveDone, settings.moveFailed}) {
        if (!dir.isEmpty() &&
            QFileInfo(dir).canonicalFilePath() == QFileInfo(folder).canonicalFilePath()) {
            err << u"Папка для перемещения совпадает с папкой загрузки: "_qs
                << QDir::toNativeSeparators(dir) << '\n';
            return 2;
        }
    }
    TerminalReport report;
    try {
        const bool import = cli.rest.at(0) == kImport;
        // The command line, the environment and the settings file (read this once), resolved
        // into what the run is handed.
        SettingsValues file = SettingsValues::Read(settingsFilePath(cli, env));
        warnAboutExposedSettings(err, file.path(),
                                 !file.value(u"connection/password"_qs).toString().isEmpty());
        const RunSettings run =
            ResolveRunSettings(cli, env, std::move(file), import, settings.statementTimeoutSeconds);
        const SenderNameOverrides& overrides = run.overrides;
        settings.limits = run.limits;
        settings.statementTimeoutSeconds = run.statementTimeoutSeconds;
        Tdm module(run.connection);
        // Both commands belong to the page «Импорт данных в БД»: levels 8 and 10.
        SignInForCommand(module, run.file, env, {8, 10});
        requireMatchingVersion(module);
        const FileListSource files = [&] {
            return std::optional<FileList>(XmlFileList(folder, report));
        };
        const RunOutcome outcome = import ? RunImportCommand(report, files, overrides, settings)
                                          : RunHarvestCommand(report, files, settings);
        report.finish();
        // A file left in the folder is read again by the next run: a scheduler must hear of it.
        return outcome.refused > 0 ? kSomeRefused : outcome.notMoved > 0 ? kSomeNotMoved : 0;
    } catch (const RunBusy& e) {
        report.finish();
        err << e.text() << '\n';
        return kAnotherRun;
    } catch (const Error& e) {
        report.finish();
        err << e.text() << '\n';
        return 1;
    }
}

}  // namespace korvel
