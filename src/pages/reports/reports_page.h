#pragma once

#include "pages/page.h"
#include "reports/bureau_read.h"
#include "reports/report.h"
#include "reports/report_request.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace korvel {

class ReportModel;

// The page «Отчёты»: a report chosen with its period, organisation and group, shown as a
// table, exported, printed; and the two charts of the period. Levels 5, 8 and 10 choose any
// organisation; level 0 sees its own only.
class ReportsPage : public Page {
    Q_OBJECT
  public:
    explicit ReportsPage(Shell& shell, QWidget* parent = nullptr);
    ~ReportsPage() override;

    void tabShown() override;

    // What the controls ask for (the sheet's IPRA looked up by its number).
    ReportRequest request() const;
    const Report& report() const { return report_; }

    QComboBox* cbReport;
    QComboBox* cbBasis;
    QDateEdit* deFrom;
    QDateEdit* deTo;
    QComboBox* cbOrg;
    QComboBox* cbGroup;
    QLineEdit* eIpra;
    QPushButton* bMake;
    QPushButton* bExport;
    QPushButton* bPrint;
    QPushButton* bBureau;      // «Сведения для бюро…»: the period's ready IPRAs
    QPushButton* bBureauSave;  // «Файлы для бюро…»: the same as a register or files
    QLabel* lHeading;
    QTableView* tvReport;
    QWidget* pCharts;
    QChartView* cvStates;
    QChartView* cvMonths;
    QPushButton* bSaveStates;
    QPushButton* bSaveMonths;

    void bMakeClick();
    void bExportClick();
    void bPrintClick();
    void bBureauClick();
    void bBureauSaveClick(const QString& word);
    // What «Сведения для бюро…» shows: the ready IPRAs issued in the period, of the chosen
    // organisation (level 0: its own).
    BureauSelection bureauSelection() const;
    // Saves a chart as a PNG picture through the file chooser.
    void saveChart(QChartView* view, const QString& name);

  private:
    // Row heights for the wrapped names.
    void fitReportRows();
    void loadOrganisations();
    void kindChanged();
    // The report with the charts, for a PDF and for print.
    Report reportWithCharts() const;

    Report report_;
    ReportModel* model_;
    bool loaded_ = false;
};

}  // namespace korvel
