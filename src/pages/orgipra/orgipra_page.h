#pragma once

#include "pages/lists/close_ipra_button.h"
#include "pages/orgipra/event_tab_widget.h"
#include "pages/orgipra/named_ids.h"
#include "pages/page.h"

#include <QList>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QSplitter;
class QVBoxLayout;

namespace korvel {

class CasePanels;
class DbGrid;
class IpraListControl;
class OtherIprasView;
class SearchBar;
class StateLegend;
class WorkListBar;
class EventEditor;
class ResultsPanel;
class EventGrid;
class EventTypeTab;
struct TEventGroup;
struct TPRG;

// "Исполнение ИПРА" (tsOrgIpra): the case list of the signed-in organisation (for the reviewer:
// the sent cases of everyone) and, below it, the event-type tabs with their grids; beside it
// the panels of the clicked case; over a grid, while an event is edited, the event editor.
// The case shown, its group being worked on and the result list live here for the panels
// and the editor as well.
class OrgIpraPage : public Page {
    Q_OBJECT
  public:
    explicit OrgIpraPage(Shell& shell, QWidget* parent = nullptr);
    ~OrgIpraPage() override;

    // tsOrgIpraShow: the case list afresh, the grid titles and the result list.
    void tabShown() override;
    // The case list read again, on the case shown.
    void refresh() override;

    void WriteGridTitles();
    // The items of cbEvRes (trimmed short names) and ResultIds, by id.
    void LoadResultList();
    // The type's subtype combo and its row of SubtypeIds; no subtype chosen afterwards.
    void FillSubtypes(int type);
    void FillSubtypes(int type, NamedIds subtypes);  // from subtypes read before
    // The type's grid with every event of the type; the add row only for a type without
    // subtypes, so that a new event always gets its subtype.
    void FillEventGrid(int type);
    // The type's grid with the events of one subtype, then the add row.
    void FillEventGridBySubtype(int type, int subtype);
    // The user picked a subtype in the combo of the active tab.
    void cbSubType1Change();

    // A click on the case list: the case is loaded and shown with its panels and its event
    // types. Ignored while the event editor is open.
    void dbgOrgIpraCellClick();
    // The user selected a cell of an event grid: the editor opens over it for that event, or
    // for a new one on the add row.
    void sgEvents1SelectCell(EventGrid* grid, int column, int row);
    // The case list read again, on the row of the case shown (else on the row it was on), so
    // that its state colours show what the editor changed.
    void RefreshCaseList();
    // The editor has closed: the page takes input again and the case list is refreshed.
    void editorClosed();

    // The type code of the active event-type tab.
    int activeType() const;
    EventTypeTab* tabOfType(int type) const;
    EventGrid* gridOfType(int type) const;

    static constexpr int kFollowDelayMs = 250;

    // The first line above the case list: the search and «Обновить».
    QHBoxLayout* listBar;
    // The case's panels, top to bottom, above a stretch.
    QVBoxLayout* detailsColumn;
    QSplitter* splOrgIpra;      // list and events | panels
    QSplitter* splOrgIpraList;  // list over the event types
    QPushButton* bOrgIpraRefresh;
    CloseIpraButton* bCloseIpra;
    DbGrid* dbgOrgIpra;
    CasePanels* casePanels;  // pOrgIpraInfo, pOrgPers, pOrgRepr
    QGroupBox* pOrgEvnts;    // "Типы мероприятий"; shown once a case is clicked
    EventTabWidget* pcEvnts;
    std::array<EventTypeTab*, 4> eventTabs{};  // by page index
    EventEditor* pEvnt;
    ResultsPanel* pResults;  // the open group's result and the IPRA's outcome
    // The result combo of the event editor; the grids read the result list from it.
    QComboBox* cbEvRes;

    // Above the case list, scrolling when the window is short: the list bar (the search
    // and «Обновить»), the work lists and the colour legend. The person's other IPRAs
    // under the owner's panel.
    QWidget* pOrgTools;
    SearchBar* searchOrg;
    WorkListBar* workOrg;
    StateLegend* legendOrg;
    // «Отметить как отправленные»: the selected IPRAs of «К отправке в бюро» (levels 8, 10).
    QPushButton* bMarkSent;
    void bMarkSentClick();
    OtherIprasView* otherOrg;
    IpraListControl* listOrg() const { return listOrg_; }

    QList<int> ResultIds;                  // beside the items of cbEvRes
    std::array<QList<int>, 4> SubtypeIds;  // by page index, beside each subtype combo
    std::unique_ptr<TPRG> CurrentCase;     // none until a case is shown
    int CaseResponsibleOrgId = 0;          // as the case list showed it (0: none)
    TEventGroup* CurrentGroup = nullptr;   // a group of CurrentCase

  private:
    void buildListTools();
    void showOtherIpras();
    CloseIpraButton::Row caseRow() const;
    void showNoCase();
    void otherIpraChosen(int prgid);
    void showMarkSent();
    void bindCaseList();
    // The list's row key of CurrentCase (0: none shown).
    int shownRowKey_ = 0;
    void buildLayout();
    void fillGrid(int type, std::optional<int> subtype, bool addRow);
    // The tabs of the case's event groups, their periods, deadline colours and grids.
    void showEventTypes();
    // While the editor is open the case list and the event tabs take no input, so that
    // neither the case nor the events under the editor can change.
    void setInputOutsideEditor(bool on);
    void placeEditorOver(const QWidget* grid);

    Shell& shell_;
    QTimer followCase_;
    bool caseListBound_ = false;
    IpraListControl* listOrg_ = nullptr;
    // While a clicked case fills its tabs: the events and the dictionary are read already.
    bool fillingCase_ = false;
};

}  // namespace korvel
