#pragma once

#include "pages/page.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QTabWidget;

namespace korvel {

class ToolsPage;
class NamesPage;
class DistributePage;
class OrgIpraPage;
class ExecutorsPage;
class ReportsPage;
class OverviewPage;

// fMain: the frame of all work after login; pages by the signed-in level.
class TfMain : public QMainWindow, public Shell {
    Q_OBJECT
  public:
    explicit TfMain(QWidget* parent = nullptr);
    ~TfMain() override;

    void addSetUp(SetUpStep step, std::function<void()> setUp) override;
    void addTearDown(std::function<void()> tearDown) override;

    // The memo line of a connection description: from the first "DATABASE"
    // up to (not including) the first "PORT"; empty when either is missing
    // or "PORT" comes first.
    static QString memoLine(const QString& description);

    // True once the user asked to sign in as someone else; the window has
    // then closed and the program shows the login again.
    bool switchUserRequested() const { return switchUser_; }

    QLabel* lDescOrg;
    QTabWidget* pcMain;
    QAction* actSwitchUser;  // «Сменить пользователя», Ctrl+Shift+L
    QAction* actHelp;        // «Справка», F1
    QAction* actAbout;       // «О программе»
    ToolsPage* tsTools;
    NamesPage* tsNames;
    DistributePage* tsDistribute;
    OrgIpraPage* tsOrgIpra;
    ExecutorsPage* tsExecutors;
    ReportsPage* tsReports;
    OverviewPage* tsOverview;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormShow();
    void FormClose();
    void showPagesByLevel(int lvl);
    void pageShown(int index);
    void actSwitchUserExecute();
    void actHelpExecute();
    void actAboutExecute();

    std::map<SetUpStep, std::vector<std::function<void()>>> setUps_;
    std::vector<std::function<void()>> tearDowns_;
    bool shown_ = false;
    bool closed_ = false;
    bool switchUser_ = false;
};

}  // namespace korvel
