#pragma once

#include "pages/page.h"

#include <QList>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QTabWidget;

namespace korvel {

class DbGrid;
class EventGrid;
class EventTypeTab;
struct TEventGroup;
struct TPRG;

// "Исполнение ИПРА" (tsOrgIpra): the case list of the signed-in organisation and, below it,
// the event-type tabs with their grids. The case shown, its group being worked on and the
// result list live here for the panels and the event editor as well.
class OrgIpraPage : public Page {
    Q_OBJECT
  public:
    explicit OrgIpraPage(Shell& shell, QWidget* parent = nullptr);
    ~OrgIpraPage() override;

    // tsOrgIpraShow: the case list afresh, the grid titles and the result list.
    void tabShown() override;
    void arrange(const QSize& pcMain, const QSize& page) override;

    void WriteGridTitles();
    // The items of cbEvRes (trimmed short names) and ResultIds, by id.
    void LoadResultList();
    // The type's subtype combo and its row of SubtypeIds; no subtype chosen afterwards.
    void FillSubtypes(int type);
    // The type's grid with every event of the type; the add row only for a type without
    // subtypes, so that a new event always gets its subtype.
    void FillEventGrid(int type);
    // The type's grid with the events of one subtype, then the add row.
    void FillEventGridBySubtype(int type, int subtype);
    // The user picked a subtype in the combo of the active tab.
    void cbSubType1Change();

    // The type code of the active event-type tab.
    int activeType() const;
    EventTypeTab* tabOfType(int type) const;
    EventGrid* gridOfType(int type) const;

    DbGrid* dbgOrgIpra;
    QGroupBox* pOrgEvnts;  // "Типы мероприятий"; shown once a case is clicked
    QTabWidget* pcEvnts;
    std::array<EventTypeTab*, 4> eventTabs{};  // by page index
    // The result combo of the event editor; the grids read the result list from it.
    QComboBox* cbEvRes;

    QList<int> ResultIds;                  // beside the items of cbEvRes
    std::array<QList<int>, 4> SubtypeIds;  // by page index, beside each subtype combo
    std::unique_ptr<TPRG> CurrentCase;     // none until a case is clicked
    TEventGroup* CurrentGroup = nullptr;   // a group of CurrentCase

  private:
    void fillGrid(int type, std::optional<int> subtype, bool addRow);

    Shell& shell_;
};

}  // namespace korvel
