#pragma once

#include "lists/work_lists.h"

#include <QList>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

class QComboBox;
class QPushButton;

namespace korvel {

// The work lists above an IPRA list: one button per list with its count; a
// press shows that list, a second press the whole list again. Levels that
// see several organisations also choose one responsible organisation, which
// narrows both the list and the counts.
class WorkListBar : public QWidget {
    Q_OBJECT
  public:
    // `offered`: the lists this page has buttons for (none: every list). The counts are read
    // for every list alike; only the offered ones show.
    explicit WorkListBar(QWidget* parent = nullptr, QList<WorkList> offered = {});

    std::optional<WorkList> current() const { return current_; }
    void setCurrent(std::optional<WorkList> list);
    std::optional<int> organisation() const;

    void setCounts(const WorkListCounts& counts);
    // The counts are being read again: each button says so instead of its count.
    void setCountsPending();
    // Shows the organisation choice with these (id, name) entries, after
    // «Все организации»; an empty list hides it.
    void setOrganisations(const QList<std::pair<int, QString>>& orgs);

    // A page's own control at the end of the bar's lines (an action on the chosen list).
    void addTool(QWidget* tool);

    static QString buttonText(const WorkListInfo& w, int count);
    static QString pendingText(const WorkListInfo& w);

    std::array<QPushButton*, kWorkListCount> bWorkList{};  // null for a list not offered
    QWidget* pWorkOrg;  // «Ответственная:» and cbWorkOrg
    QComboBox* cbWorkOrg;

  signals:
    void changed();

  private:
    void pressed(WorkList list);
    std::optional<WorkList> current_;
    WorkListCounts counts_;
};

}  // namespace korvel
