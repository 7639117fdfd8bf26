#pragma once

#include "lists/overview_counts.h"
#include "pages/page.h"

#include <functional>
#include <optional>
#include <vector>

class QChartView;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace korvel {

struct Report;

// «Обзор» (levels 5, 8 and 10): one row per responsible organisation and one for the IPRAs
// not yet distributed, with how many IPRAs each holds and how many stand in each work list.
// Every number opens the list it counts; the columns sort by a click on their titles; the
// table exports like a report, and a bar chart shows the same numbers.
class OverviewPage : public Page {
    Q_OBJECT
  public:
    // Opens the IPRA list of the organisation (none: the undistributed) under the work list
    // (none: all of them).
    using OpenList = std::function<void(std::optional<int> org, std::optional<WorkList> list)>;

    explicit OverviewPage(QWidget* parent = nullptr);
    ~OverviewPage() override;

    void setOpenList(OpenList open) { openList_ = std::move(open); }

    void tabShown() override { tsOverviewShow(); }
    void refresh() override { tsOverviewShow(); }
    void tsOverviewShow();
    // A number of the table as a click on it (row and column of the table as shown).
    void twOverviewCellClick(int row, int column);
    void bOverviewExportClick();

    const std::vector<OverviewRow>& rows() const { return rows_; }
    // The table as a report: the organisation and every number.
    Report overviewReport() const;

    QLabel* lOverviewDesc;
    QPushButton* bOverviewRefresh;
    QPushButton* bOverviewExport;
    QSplitter* splOverview;
    QTableWidget* twOverview;
    QChartView* chOverview;

  private:
    void fillTable();
    // Until the user moves the handle, the table keeps the height its rows need (at least a
    // third) and the chart, six bars an organisation, the rest.
    void shareHeight();
    bool handleMoved_ = false;

    std::vector<OverviewRow> rows_;
    OpenList openList_;
};

}  // namespace korvel
