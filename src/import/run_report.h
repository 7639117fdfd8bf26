#pragma once

#include "import/file_list.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvel {

// Where the import and the harvest tell how far they got: the page (memo, status pane,
// message boxes, pending events) or the terminal (standard output and standard error).
class RunReport {
  public:
    virtual ~RunReport() = default;

    // The run is about to handle `total` files.
    virtual void begin(int total) { Q_UNUSED(total); }
    // A line of the run's log.
    virtual void log(const QString& line) = 0;
    // `done` of `total` files handled (the status text "Обработано записей - " done).
    virtual void progress(int done, int total) = 0;
    // A message to the user: a plain message box on the page, standard error on a terminal.
    virtual void message(const QString& text) = 0;
    // The message about a file the parser could not read; the run goes on. The page lets
    // the user silence the rest of the run's (the log still gets every file).
    virtual void unreadFile(const QString& text) { message(text); }
    // Between two directory entries and two files: the window handles its pending events.
    virtual void breathe() {}
    // Asked after breathe(): true ends the run before the next entry or file.
    virtual bool stopRequested() { return false; }
};

// How a run ended, when it did not end by an error; the file counts also when it did.
struct RunOutcome {
    int handled = 0;       // files handled, whatever became of them
    int added = 0;         // new records (import) or new names (harvest)
    bool stopped = false;  // asked to stop before its last file
    int stored = 0;        // files stored (import) or harvested (harvest)
    int unchanged = 0;     // files whose content was stored before
    int refused = 0;       // files not stored: unreadable, past a limit, a bad value
    int skipped = 0;       // files the run did not come to (stopped or ended early)
    int notMoved = 0;      // files --move-done or --move-failed could not move
};

// The folder choice of a command: the file list, or none when the user cancelled.
using FileListSource = std::function<std::optional<FileList>()>;

}  // namespace korvel
