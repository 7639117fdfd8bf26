#pragma once

#include "import/run_report.h"
#include "pages/page.h"

#include <QStringList>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace korvel {

class ImportJournal;

// "Импорт данных в БД": the import and harvest commands and their log. One command runs at
// a time; while it runs the window stays usable, and closing it stops the run after the
// file in hand (when the user agrees).
class ToolsPage : public Page, private RunReport {
    Q_OBJECT
  public:
    explicit ToolsPage(Shell& shell, QWidget* parent = nullptr);

    void appendLog(const QString& line);

    void bLoadXMLClick();
    void bLoadRealNamesClick();
    // The folder chooser, opened at the folder this user chose last, then the folder's file
    // list (with the message when it is empty); none when the user cancels.
    std::optional<FileList> ChooseXmlFolder();

    bool isRunning() const { return running_; }
    // Asked by the main window before it closes. During a run asks whether to stop it; on
    // Yes the run stops after its current file and then closes the window itself. False
    // while a run goes.
    bool mayClose();

    QPushButton* bLoadXML;
    // «и обновить список организаций»: the import harvests the sender names of the same
    // files in the same run.
    QCheckBox* chbLoadNames;
    QPushButton* bLoadRealNames;
    QPlainTextEdit* Memo;
    QStatusBar* stbrTools;
    QLabel* stpnLoadCount;
    QProgressBar* pbLoadProgress;  // beside the status text while a run goes
    // «Журнал загрузок», under the log: read when the page is shown, after every run, on F5.
    ImportJournal* journal;

    void refresh() override;

  protected:
    Shell& shell_;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    class Running;

    // RunReport: the memo, the status pane and bar, message boxes, pending events.
    void begin(int total) override;
    void log(const QString& line) override;
    void progress(int done, int total) override;
    void message(const QString& text) override;
    void unreadFile(const QString& text) override;
    void breathe() override;
    bool stopRequested() override { return stop_; }

    bool running_ = false;
    bool stop_ = false;
    bool closeAfterRun_ = false;
    bool unreadFilesSilenced_ = false;  // for the rest of the run
};

}  // namespace korvel
