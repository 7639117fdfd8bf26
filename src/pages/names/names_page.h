#pragma once

#include "pages/page.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace korvel {

class DbGrid;
class DbMemo;

// "Названия организаций": gives each sender name harvested from the IPRA
// files a dictionary identity, either an organisation of the dictionary or
// the name itself, accepted unchanged.
class NamesPage : public Page {
    Q_OBJECT
  public:
    explicit NamesPage(Shell& shell, QWidget* parent = nullptr);

    void tabShown() override { tsNamesShow(); }
    // Both lists read again, each on the row it stood on.
    void refresh() override;

    void tsNamesShow();
    void bSetEvalNameClick();
    void bSetTNameClick();
    // «В справочник организаций…»: the current unmatched name as a new organisation of the
    // dictionary, matched to it in the same step.
    void bAddOrgNameClick();
    // «Показать сопоставленные»: the upper grid lists the matched names with
    // their dictionary entry instead, to change or undo a match.
    void chbMatchedNamesClick();
    void bUndoTNameClick();
    bool showingMatched() const;

    QPushButton* bNamesRefresh;
    QLabel* lEmpTNames;
    QLabel* lEmpTnamesCount;
    DbGrid* dbgEmpTNames;
    DbMemo* dbmRName;
    QPushButton* bSetEvalName;
    QPushButton* bAddOrgName;
    QLabel* lDescDictNames;
    DbGrid* dbgRnames;
    DbMemo* dbmTName;
    QPushButton* bSetTName;
    QCheckBox* chbMatchedNames;
    DbGrid* dbgMatchedNames;
    QPushButton* bUndoTName;

  private:
    // The levels the main window hides this tab from may not match names,
    // whatever reaches the handlers.
    static bool mayMatch();
    // The data module exists only after the window is built.
    void bind();
    void showCount();
    void buildMatched();
    void changeMatch();

    Shell& shell_;
    bool bound_ = false;
};

}  // namespace korvel
