#pragma once

#include "pages/page.h"

#include <QDateTime>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace korvel {

class DbGrid;
class TagPanel;

// "Список исполнителей": the organisation dictionary (rhb_exc) with its edit
// panel. Every level sees it; only levels 8 and above may change it.
class ExecutorsPage : public Page {
    Q_OBJECT
  public:
    explicit ExecutorsPage(Shell& shell, QWidget* parent = nullptr);

    void tabShown() override { tsExecutorsShow(); }
    // The list and the executor list read again, on the organisation it stood on.
    void refresh() override;

    // The handlers, named after the control and the event. Those that write
    // check the level themselves: a disabled button is not the only guard.
    void tsExecutorsShow();
    void dbgExecsTitleClick(const QString& field);
    void dbgExecsDblClick();
    void mExFNameChange();
    void ClearExecPanel();
    void bExCancelClick() { ClearExecPanel(); }
    void bExSaveClick();
    void bExDelClick();

    QSplitter* splExecs;  // list | edit panel
    QPushButton* bExecsRefresh;
    QLabel* Label6;
    DbGrid* dbgExecs;
    TagPanel* pExec;
    QLabel* lDescFName;
    QPlainTextEdit* mExFName;
    QLabel* lDescShName;
    QPlainTextEdit* mExShName;
    QLabel* lDescINN;
    QLineEdit* eExInn;
    QLabel* lDescOgrn;
    QLineEdit* eExOgrn;
    QPushButton* bExSave;
    QPushButton* bExCancel;
    QPushButton* bExDel;

  private:
    static bool mayChange();
    // The data module exists only after the window is built, so the grid is
    // bound on first use.
    void bind();
    // Re-reads the list and the executor list and returns to the row that
    // was current, or to the first row when it is gone.
    void refreshList();

    Shell& shell_;
    bool bound_ = false;
    QDateTime panelUdt_;  // of the organisation in the panel, as it was read
};

}  // namespace korvel
