#pragma once

#include "lists/work_lists.h"
#include "pages/page.h"

#include <QDateTime>
#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QSplitter;
class QVBoxLayout;
class QLabel;
class QPushButton;

namespace korvel {

class CloseIpraButton;
class DbGrid;
class DetailMemo;
class IpraListControl;
class OtherIprasView;
class SearchBar;
class StateLegend;
class WorkListBar;

// "Распределение ИПРА ": the list of IPRAs under one of three filters, the
// details of the clicked IPRA, and the assignment of its responsible
// organisation (k_ipra_mo.resp_mo, resp_mo_id).
class DistributePage : public Page {
    Q_OBJECT
  public:
    explicit DistributePage(Shell& shell, QWidget* parent = nullptr);
    ~DistributePage() override;

    void tabShown() override { tsDistributeShow(); }
    // The list read again under its filter, on the IPRA it stood on.
    void refresh() override;

    // The handlers, named after the control and the event.
    void tsDistributeShow();
    void rgrpDistIpraClick();
    void dbgDistrIpraCellClick();
    void cbRespMOlistChange();
    void LoadRespMoList();
    void bSetRespMoClick();
    void SetRespMo(int prgid, int respMoId, const QString& respMo);
    // One organisation for several selected rows: one question that says how many and to
    // whom, one transaction; a row changed meanwhile by another desk is left and named.
    void SetRespMoRows(const std::vector<int>& rows, int respMoId, const QString& respMo);
    // The list rows selected (Shift, Ctrl, or Shift with the arrows), in list order.
    std::vector<int> selectedRows() const;
    // The detail panels of the current list row.
    void ShowDistrDetails();
    void ShowDistrDocs(int prgid);
    void ShowDistrAddresses(int prgid);

    // The list of one responsible organisation (none: the undistributed) under a work list
    // (none: the whole list), as «Обзор» opens it: the search is cleared.
    void showWorkList(std::optional<int> org, std::optional<WorkList> list);

    // The dictionary ids beside the items of cbRespMOlist.
    const std::vector<int>& RespMoIds() const { return respMoIds_; }

    // Beside the filter, above the list: room for the list's own tools.
    QHBoxLayout* listBar;
    // The detail panels, top to bottom, above a stretch.
    QVBoxLayout* detailsColumn;
    QSplitter* splDistr;      // list | details
    QSplitter* splDistrList;  // list over the assignment
    QPushButton* bDistrRefresh;

    QGroupBox* rgrpDistIpra;
    QButtonGroup* rgrpDistIpraItems;
    DbGrid* dbgDistrIpra;

    QFrame* pDistrIpraInfo;
    QLabel* lbl10;
    QLabel* lDistrIpraNum;
    QLabel* lbl12;
    QLabel* lDistrIpraEndDt;

    QFrame* pDistrIpra;
    QLabel* lDescFio;
    QLabel* lPersFio;
    QLabel* lDescBDate;
    QLabel* lPersBDate;
    QLabel* Label2;
    QLabel* lPersSnils;
    QLabel* Label3;
    DetailMemo* mPersDoc;
    QLabel* Label1;
    DetailMemo* mPersAddr;

    QFrame* pDistRepr;
    QLabel* Label4;
    QLabel* lReprFio;
    QLabel* Label5;
    DetailMemo* mReprDoc;

    QFrame* pRespMO;
    QLabel* lDescSendMo;
    QLabel* lSendMo;
    QLabel* lDescSelectRespMo;
    QComboBox* cbRespMOlist;
    QPushButton* bSetRespMo;
    CloseIpraButton* bCloseIpra;

    // Above the list, scrolling when the window is short: the list bar, the
    // search, the work lists and the colour legend. The person's other IPRAs
    // under the owner panel.
    QWidget* pDistrTools;
    SearchBar* searchDistr;
    WorkListBar* workDistr;
    StateLegend* legendDistr;
    OtherIprasView* otherDistr;
    IpraListControl* listDistr() const { return listDistr_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // An IPRA as the list showed it, for the question and for the stale check.
    struct AssignTarget {
        int prgid = 0;
        QString prgnum;
        QString person;
        int seenRespMoId = 0;  // 0 for none
        QDateTime seenUdt;     // null: the row is not listed, the write checks nothing seen
    };
    AssignTarget targetOfRow(int row) const;
    // Writes the targets in one transaction; the numbers of those refused as changed.
    QStringList assignTargets(const std::vector<AssignTarget>& targets, int respMoId,
                              const QString& respMo);
    // The list read again on the row the user goes on with (`nextRow` of the list as it was,
    // -1 or past the end: where it stood), the keyboard in the grid.
    void showAfterAssignment(int nextRow);

    void buildListTools();
    void showOtherIpras();
    void otherIpraChosen(int prgid);

    void buildList();
    void buildDetails();
    void buildAssignment();
    void buildLayout();
    // The data module exists only once the window is built, so the grid is
    // bound on first use.
    void bind();
    // The item to select for a name of the current row: the first whose text
    // equals it, letter case aside, preferring one with the row's id (two
    // organisations may share a name); -1 when none.
    int respMoIndex(const QString& name, int id) const;
    void setDetailPanelsVisible(bool visible);
    // mPersAddr is as high as the lines it shows at its width.
    void fitAddressMemo();

    Shell& shell_;
    std::vector<int> respMoIds_;
    int shownPrgId_ = 0;  // the IPRA the detail panels show; "Назначить" acts on it
    bool bound_ = false;
    IpraListControl* listDistr_ = nullptr;
};

}  // namespace korvel
