#include "pages/tools/tools_page.h"

#include "data/connection_settings.h"
#include "data/dm.h"
#include "data/settings_values.h"
#include "import/collect_xml_files.h"
#include "import/harvest_run.h"
#include "import/import_run.h"
#include "import/run_texts.h"
#include "import/safe_text.h"
#include "import/sender_overrides.h"
#include "pages/flow_layout.h"
#include "pages/tools/import_journal.h"
#include "pages/ui_state.h"
#include "pages/widgets.h"
#include "platform/action.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace korvel {

namespace {

const QString kLastFolderKey = QStringLiteral("folders/xml");

}  // namespace

// While a command runs: both buttons disabled (the two commands share the file list and
// the log), the progress bar shown. However the run ends, the page is idle again, and a
// close the user asked for during the run goes ahead.
class ToolsPage::Running {
  public:
    // The stop request and the silenced messages belong to a single run, so both are cleared here
    // before the command starts.
    explicit Running(ToolsPage& page) : page_(page) {
        page_.running_ = true;
        page_.stop_ = false;
        page_.unreadFilesSilenced_ = false;
        page_.bLoadXML->setEnabled(false);
        page_.bLoadRealNames->setEnabled(false);
        page_.chbLoadNames->setEnabled(false);
    }
    // Done in a destructor so that an exception leaving the command also unlocks the page.
    ~Running() {
        // The journal shows how the run ended, however it did; a journal that cannot be read
        // now is read on the next F5.
        try {
            // An exception leaving a destructor would end the program, hence the Error is caught
            // here and the rest of the cleanup still runs.
            page_.journal->reload();
        } catch (const Error&) {
        }
        page_.running_ = false;
        page_.stop_ = false;
        page_.pbLoadProgress->hide();
        page_.bLoadXML->setEnabled(true);
        page_.bLoadRealNames->setEnabled(true);
        page_.chbLoadNames->setEnabled(true);
        if (page_.closeAfterRun_) {
            page_.closeAfterRun_ = false;
            // Queued, so the window closes only after the click handler has returned to the event
            // loop. By then running_ is false and mayClose() lets the close through; the flag is
            // cleared first so that the request is carried out once.
            QMetaObject::invokeMethod(page_.window(), &QWidget::close, Qt::QueuedConnection);
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    ToolsPage& page_;
};

ToolsPage::ToolsPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsTools"_qs);
    bLoadXML = new QPushButton(u"Загрузить ИПРА в базу данных"_qs, this);
    bLoadXML->setObjectName(u"bLoadXML"_qs);
    chbLoadNames = new QCheckBox(u"и обновить список организаций"_qs, this);
    chbLoadNames->setObjectName(u"chbLoadNames"_qs);
    bLoadRealNames = new QPushButton(u"Обновить список организаций из ИПРА"_qs, this);
    bLoadRealNames->setObjectName(u"bLoadRealNames"_qs);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(u"Memo"_qs);
    Memo->setReadOnly(true);
    stbrTools = new QStatusBar(this);
    stbrTools->setObjectName(u"stbrTools"_qs);
    stbrTools->setSizeGripEnabled(false);
    stpnLoadCount = new QLabel(this);
    stpnLoadCount->setObjectName(u"stpnLoadCount"_qs);
    stbrTools->addWidget(stpnLoadCount, 1);
    pbLoadProgress = new QProgressBar(this);
    pbLoadProgress->setObjectName(u"pbLoadProgress"_qs);
    pbLoadProgress->setMaximumWidth(300);
    pbLoadProgress->hide();
    stbrTools->addPermanentWidget(pbLoadProgress);

    // The import and its tick stay together; the harvest goes below them when the window is
    // too narrow for one row.
    auto* import = new QWidget(this);
    auto* importRow = new QHBoxLayout(import);
    importRow->setContentsMargins(0, 0, 0, 0);
    importRow->addWidget(bLoadXML);
    importRow->addWidget(chbLoadNames);
    auto* buttons = new FlowLayout(nullptr, 24);
    buttons->addWidget(import);
    buttons->addWidget(bLoadRealNames);
    journal = new ImportJournal(this);
    journal->setRefreshButton(refreshButton(this, u"bRefreshJournal"_qs));
    auto* logs = named(new QSplitter(Qt::Vertical, this), u"splTools"_qs);
    logs->addWidget(Memo);
    logs->addWidget(journal);
    logs->setChildrenCollapsible(false);
    logs->setStretchFactor(0, 3);
    logs->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(logs, 1);
    layout->addWidget(stbrTools);

    connect(bLoadXML, &QPushButton::clicked, this, action(this, [this] { bLoadXMLClick(); }));
    connect(bLoadRealNames, &QPushButton::clicked, this,
            action(this, [this] { bLoadRealNamesClick(); }));
}

void ToolsPage::refresh() {
    journal->reload();
}

void ToolsPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    runAction(this, [this] { journal->reload(); });
}

void ToolsPage::appendLog(const QString& line) {
    Memo->appendPlainText(line);
}

namespace {

// The settings file of this start, read afresh for each run (the window may stay open while
// it is edited), once.
SettingsValues runSettingsFile() {
    return SettingsValues::Read(settingsFilePath(parseCommandLine(QCoreApplication::arguments()),
                                                 QProcessEnvironment::systemEnvironment()));
}

}  // namespace

void ToolsPage::bLoadXMLClick() {
    if (running_) {
        return;
    }
    // Read first, once for the run: a faulty table stops the command before anything is
    // stored.
    const SettingsValues file = runSettingsFile();
    const SenderNameOverrides overrides = LoadSenderNameOverrides(file);
    ImportSettings settings;
    settings.limits = LoadReadLimits(file);
    {
        const Running running(*this);
        std::optional<FileList> files;
        RunImportCommand(
            *this,
            [this, &files] {
                files = ChooseXmlFolder();
                return files;
            },
            overrides, settings);
        // The same files, without asking again; not after the user asked to stop.
        if (chbLoadNames->isChecked() && files && !files->isEmpty() && !stop_)
            RunHarvestCommand(
                *this, [&files] { return files; }, settings);
    }
    // The distribution page lists the new programmes.
    dm->adoqDistrIpra.close();
    dm->adoqDistrIpra.open();
}

void ToolsPage::bLoadRealNamesClick() {
    if (running_) {
        return;
    }
    ImportSettings settings;
    settings.limits = LoadReadLimits(runSettingsFile());
    const Running running(*this);
    RunHarvestCommand(
        *this, [this] { return ChooseXmlFolder(); }, settings);
}

std::optional<FileList> ToolsPage::ChooseXmlFolder() {
    const QString folder = Dialogs::chooseFolder(this, u"Выберите папку с файлами xml"_qs,
                                                 UiState::value(kLastFolderKey).toString());
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    UiState::setValue(kLastFolderKey, folder);
    return XmlFileList(folder, *this);
}

// During a run the answer is false even after a Yes, because the command is still on the stack
// beneath this call. The window is closed later by ~Running. The run also waits while the question
// is open, since the call came out of its own event processing.
bool ToolsPage::mayClose() {
    if (!running_) {
        return true;
    }
    // Once the user has agreed, further attempts to close during the same run are refused without
    // asking again.
    if (!closeAfterRun_ &&
        Dialogs::ask(this,
                     u"Идёт обработка файлов. Остановить её после текущего файла и "
                     "закрыть программу?"_qs)) {
        stop_ = true;
        closeAfterRun_ = true;
    }
    return false;
}

void ToolsPage::begin(int total) {
    // A range from 0 to 0 would turn the bar into an endless busy indicator, so the maximum is at
    // least 1; with no files the bar stays hidden.
    pbLoadProgress->setRange(0, qMax(total, 1));
    pbLoadProgress->setValue(0);
    pbLoadProgress->setVisible(total > 0);
}

void ToolsPage::log(const QString& line) {
    appendLog(SafeText(line));
}

// The total is not needed, as begin() has already set the range: after begin(40), a done of 10
// shows as 25 %.
void ToolsPage::progress(int done, int total) {
    Q_UNUSED(total);
    stpnLoadCount->setText(ProcessedText(done));
    pbLoadProgress->setValue(done);
}

void ToolsPage::message(const QString& text) {
    Dialogs::inform(this, text);
}

void ToolsPage::unreadFile(const QString& text) {
    // Once the box is ticked no more of these messages appear until the next Running clears the
    // flag, so a harvest that follows the import is silent too.
    if (!unreadFilesSilenced_)
        unreadFilesSilenced_ =
            Dialogs::informWithCheckBox(this, text, NoMoreUnreadFileMessagesText());
}

// Without this the window would neither repaint nor react until the command ended. It also lets
// user actions in mid-run, which is why the click handlers and mayClose() test running_.
void ToolsPage::breathe() {
    QCoreApplication::processEvents();
}

}  // namespace korvel
