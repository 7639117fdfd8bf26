#pragma once

#include "pages/page.h"

class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QLabel;

namespace korvel {

// "Импорт данных в БД": the import and harvest commands and their log.
class ToolsPage : public Page {
    Q_OBJECT
  public:
    explicit ToolsPage(Shell& shell, QWidget* parent = nullptr);

    void appendLog(const QString& line);

    QPushButton* bLoadXML;
    QPushButton* bLoadRealNames;
    QPlainTextEdit* Memo;
    QStatusBar* stbrTools;
    QLabel* stpnLoadCount;

  protected:
    Shell& shell_;
};

}  // namespace korvel
