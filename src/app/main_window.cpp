/*
 * Builds the main window with all its pages, shows the tabs that the level in curOrg allows, and
 * runs the work that pages register for opening and closing. The constructor leaves every tab
 * hidden; the first show event reads the alert period, reveals the tabs, runs the registered
 * set-ups in step order and only then tells the current page that it is shown. Closing asks the
 * tools page first and then runs the tear-downs once, whether the window is closed or just
 * destroyed. The signed-in organisation and the connection come from the globals curOrg and dm,
 * which have to be set before the window is shown.
 */
#include "app/main_window.h"

#include "app/about_text.h"
#include "app/help_dialog.h"
#include "data/dm.h"
#include "pages/distribute/distribute_page.h"
#include "pages/elided_label.h"
#include "pages/executors/executors_page.h"
#include "pages/font_scheme.h"
#include "pages/names/names_page.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/overview/overview_page.h"
#include "pages/reports/reports_page.h"
#include "pages/tools/tools_page.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "platform/version.h"
#include "records/org.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvel {

TfMain::TfMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(u"fMain"_qs);
    setWindowTitle(u"Программное обеспечение ИПРА"_qs);
    ApplyFontScheme();

    QMenu* session = menuBar()->addMenu(u"Файл"_qs);
    actSwitchUser = session->addAction(u"Сменить пользователя"_qs);
    actSwitchUser->setObjectName(u"actSwitchUser"_qs);
    actSwitchUser->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    // Application-wide, so the keys also work while another non-modal window of the program is
    // active.
    actSwitchUser->setShortcutContext(Qt::ApplicationShortcut);
    connect(actSwitchUser, &QAction::triggered, this,
            action(this, [this] { actSwitchUserExecute(); }));
    QAction* quit = session->addAction(u"Выход"_qs);
    quit->setObjectName(u"actExit"_qs);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(u"Справка"_qs);
    actHelp = help->addAction(u"Справка"_qs);
    actHelp->setObjectName(u"actHelp"_qs);
    actHelp->setShortcut(QKeySequence::HelpContents);
    actHelp->setShortcutContext(Qt::ApplicationShortcut);
    connect(actHelp, &QAction::triggered, this, action(this, [this] { actHelpExecute(); }));
    actAbout = help->addAction(u"О программе"_qs);
    actAbout->setObjectName(u"actAbout"_qs);
    connect(actAbout, &QAction::triggered, this, action(this, [this] { actAboutExecute(); }));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    lDescOrg = new ElidedLabel(central);
    lDescOrg->setObjectName(u"lDescOrg"_qs);
    lDescOrg->setFont(HeadingFont());

    pcMain = new QTabWidget(central);
    pcMain->setObjectName(u"pcMain"_qs);
    // Every tab stays in sight: on a narrow window the captions are cut, and read whole in
    // their hints.
    pcMain->setUsesScrollButtons(false);
    pcMain->setElideMode(Qt::ElideRight);
    // The pages follow the window's size.
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(8, 4, 8, 8);
    column->addWidget(lDescOrg);
    column->addWidget(pcMain, 1);
    // These pages get the window as their Shell, through which set-ups and tear-downs are
    // registered. They are created without a parent here; addTab gives them to the tab widget,
    // which then owns them.
    tsTools = new ToolsPage(*this);
    tsNames = new NamesPage(*this);
    tsDistribute = new DistributePage(*this);
    tsOrgIpra = new OrgIpraPage(*this);
    tsExecutors = new ExecutorsPage(*this);
    tsReports = new ReportsPage(*this);
    tsOverview = new OverviewPage;
    pcMain->addTab(tsTools, u"Импорт данных в БД"_qs);
    pcMain->addTab(tsNames, u"Названия организаций"_qs);
    pcMain->addTab(tsDistribute, u"Распределение ИПРА "_qs);
    pcMain->addTab(tsOrgIpra, u"Исполнение ИПРА"_qs);
    pcMain->addTab(tsExecutors, u"Список исполнителей"_qs);
    pcMain->addTab(tsReports, u"Отчёты"_qs);
    pcMain->addTab(tsOverview, u"Обзор"_qs);
    // A number of the overview opens the list it counts.
    tsOverview->setOpenList([this](std::optional<int> org, std::optional<WorkList> list) {
        // Changing the tab runs the page's tabShown through currentChanged before showWorkList
        // picks the list, so the choice is made last. The levels that see the overview (5, 8 and
        // 10) see the distribution tab as well, so the jump never leads to a hidden page.
        pcMain->setCurrentWidget(tsDistribute);
        tsDistribute->showWorkList(org, list);
    });
    // Has to follow the last addTab, since it copies the captions of the tabs present at this
    // moment.
    for (int i = 0; i < pcMain->count(); ++i)
        pcMain->setTabToolTip(i, pcMain->tabText(i));
    // Nothing is reachable until the level is known.
    for (int i = 0; i < pcMain->count(); ++i)
        pcMain->setTabVisible(i, false);
    // Connected last: adding the first tab already changes the current index, and a page would
    // otherwise be told it is shown before anyone's level is known.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) { pageShown(index); });
    MarkCaptions(this);
}

// Covers a window destroyed without a close event. The pages are child widgets, deleted only after
// this body ends, so the tear-downs can still use them.
TfMain::~TfMain() {
    FormClose();
}

// Set-ups run by ascending step and, within a step, in the order they were added. They run once,
// during the first show; one added after that is not called.
void TfMain::addSetUp(SetUpStep step, std::function<void()> setUp) {
    setUps_[step].push_back(std::move(setUp));
}

void TfMain::addTearDown(std::function<void()> tearDown) {
    tearDowns_.push_back(std::move(tearDown));
}

// For "HOST=a;DATABASE=b;PORT=1" the positions are 7 and 18, and the result is "DATABASE=b;". The
// search is case-sensitive.
QString TfMain::memoLine(const QString& description) {
    const qsizetype from = description.indexOf(u"DATABASE"_qs);
    const qsizetype to = description.indexOf(u"PORT"_qs);
    if (from < 0 || to < 0 || to < from)
        return {};
    return description.mid(from, to - from);
}

void TfMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    // Set before FormShow, so a further show event arriving while it works does not start the
    // set-ups a second time.
    shown_ = true;
    FormShow();
    // Once the window has appeared, the page opened first runs its own show,
    // after the set-ups it may rely on (however far FormShow got).
    pageShown(pcMain->currentIndex());
}

// Each part that may fail runs in its own runAction, so an error in the log line or the alert
// period does not keep the tabs from appearing.
void TfMain::FormShow() {
    const int lvl = curOrg ? curOrg->lvl : 0;
    runAction(this, [this] { tsTools->appendLog(memoLine(dm->conPg.description())); });
    QGuiApplication::setApplicationDisplayName(QGuiApplication::applicationDisplayName() + u'-' +
                                               QString::number(lvl));
    // Cleared first, so that a failed read leaves 0 and not the value of an earlier session.
    alertPeriod = 0;
    runAction(this, [] {
        // adoqTmp is shared with other code, such as the version check at login, so its old text
        // is cleared first and the query is closed on every way out, exceptions included.
        Query& q = dm->adoqTmp;
        q.clearSql();
        q.addSql(u"select * from k_vars where name='AlertPeriod'"_qs);
        CloseOnExit closer(q);
        q.open();
        q.first();
        alertPeriod = quint8(q.field(u"val"_qs).asInteger());
    });
    showPagesByLevel(lvl);
    lDescOrg->setText(curOrg ? curOrg->name : QString());
    // The pages lay themselves out; an error here ends the set-ups where it came.
    runAction(this, [this] {
        for (auto& [step, list] : setUps_)
            for (auto& setUp : list)
                setUp();
    });
}

// Tabs are looked up by page and not by fixed number, so the order of the addTab calls can change
// without touching this table. In each case first must also be in visible, or the window would
// open on a hidden page.
void TfMain::showPagesByLevel(int lvl) {
    const int tools = pcMain->indexOf(tsTools), names = pcMain->indexOf(tsNames),
              distribute = pcMain->indexOf(tsDistribute), orgIpra = pcMain->indexOf(tsOrgIpra),
              executors = pcMain->indexOf(tsExecutors), reports = pcMain->indexOf(tsReports),
              overview = pcMain->indexOf(tsOverview);
    QList<int> visible;
    int first = orgIpra;
    switch (lvl) {
        case 0:
            visible = {orgIpra, executors, reports};
            break;
        case 5:
            visible = {distribute, executors, reports, overview};
            first = distribute;
            break;
        case 8:
        case 10:
            visible = {tools, names, distribute, orgIpra, executors, reports, overview};
            first = distribute;
            break;
        default:
            visible = {tools, names, distribute, orgIpra, executors};
            break;
    }
    // Showing tabs may move the current page; the first page shows itself
    // once the window has appeared.
    const QSignalBlocker block(pcMain);
    for (int i = 0; i < pcMain->count(); ++i)
        pcMain->setTabVisible(i, visible.contains(i));
    // Comes after the visibility loop because Qt moves the current index away from a tab that is
    // being hidden.
    pcMain->setCurrentIndex(first);
}

// An index of -1 or a widget that is not a Page gives a null pointer here, and nothing runs.
void TfMain::pageShown(int index) {
    if (auto* page = qobject_cast<Page*>(pcMain->widget(index)))
        runAction(this, [page] { page->tabShown(); });
}

void TfMain::actSwitchUserExecute() {
    // A run in progress would have to be stopped first; it is simpler to say so.
    if (tsTools->isRunning()) {
        Dialogs::refuse(this,
                        u"Идёт обработка файлов. Сменить пользователя можно после её "
                        "окончания."_qs);
        return;
    }
    // Set before close(), which runs closeEvent at once, so the request is already visible to
    // whoever reacts to the closing. If the tools page refuses, close() returns false and the flag
    // is taken back; a later ordinary exit is then not mistaken for a change of user.
    switchUser_ = true;
    if (!close())
        switchUser_ = false;
}

void TfMain::actHelpExecute() {
    // Without a signed-in organisation the help gets -1, which differs from the real level 0.
    HelpDialog help(curOrg ? curOrg->lvl : -1, this);
    help.exec();
}

void TfMain::actAboutExecute() {
    AboutFacts facts;
    facts.version = QCoreApplication::applicationVersion().isEmpty()
                        ? programVersion()
                        : QCoreApplication::applicationVersion();
    if (curOrg) {
        facts.organisation = curOrg->name;
        facts.level = curOrg->lvl;
    }
    facts.databaseSignIn = dm && dm->conPg.settings().auth == SignInMode::Database;
    // Fills in the server's part of facts, so it has to come before AboutText; without a data
    // module the box shows the program's own facts alone.
    if (dm)
        ReadServerFacts(dm->conPg, facts);
    Dialogs::inform(this, AboutText(facts));
}

void TfMain::closeEvent(QCloseEvent* event) {
    // An import or harvest in progress may ask; if stopped, it closes the window itself.
    if (!tsTools->mayClose()) {
        // The window stays open and no tear-down has run, so the pages go on working.
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfMain::FormClose() {
    if (closed_)
        return;
    // Both closeEvent and the destructor come here. The flag is set before the loop, so a
    // tear-down that leads back to this method does not run the list twice.
    closed_ = true;
    for (auto& tearDown : tearDowns_)
        tearDown();
}

}  // namespace korvel
