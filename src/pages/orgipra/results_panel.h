#pragma once

#include "records/event_return.h"
#include "records/ipra_results.h"
#include "records/reason_dictionary.h"
#include "reports/bureau_document.h"

#include <QGroupBox>
#include <QHash>
#include <QList>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvel {

class DateEdit;

// pResults, under the event types of the execution page: the result of the open tab's group
// («Выполнено» or the reason it was not, a date, a comment) and the outcome of the IPRA
// (restoration and compensation, a comment), each with its state and the reason of its
// latest return. The buttons follow the event editor's: the organisation saves and sends,
// the reviewer returns (with a reason) or accepts what was sent, full access saves any.
class ResultsPanel : public QGroupBox {
    Q_OBJECT
  public:
    explicit ResultsPanel(QWidget* parent = nullptr);

    // The case the page shows: its id, the organisation it was shown for, the types of the
    // groups it prescribes. Reads its results, outcome and returns.
    void showCase(int prgId, int responsibleOrgId, QList<int> prescribedTypes);
    // The group whose result the panel shows (the open tab's type).
    void showGroup(int typeId);

    void bGrpSaveClick();
    void bGrpEndClick();
    void bOutSaveClick();
    void bOutEndClick();
    // Opens the reasons' dictionary (full access); returned for the tests.
    class ResultReasonsDialog* bReasonsClick();
    // «Документ для бюро…»: the print preview of the IPRA's document for the bureau, or a
    // message while it is not ready.
    void bBureauClick();
    // The document the preview shows: the IPRA shown, when it is ready (else none).
    std::vector<BureauDocument> bureauDocuments();

    QLabel* lGrpTitle;
    QComboBox* cbGrpRes;  // «Выполнено», then the reasons' dictionary
    DateEdit* dtGrpRes;
    QLineEdit* eGrpNote;
    QLabel* lGrpState;
    QLabel* lGrpReturn;
    QPushButton* bGrpSave;
    QPushButton* bGrpEnd;
    QComboBox* cbRecover;
    QComboBox* cbCompens;
    QLineEdit* eOutNote;
    QLabel* lOutState;
    QLabel* lOutReturn;
    QPushButton* bOutSave;
    QPushButton* bOutEnd;
    QPushButton* bReasons;  // «Причины невыполнения…», for full access
    QPushButton* bBureau;   // «Документ для бюро…»

  private:
    void reload();
    void showResult();
    void showOutcome();
    GroupResult resultInPanel() const;
    IpraOutcome outcomeInPanel() const;
    std::optional<QString> askReason();
    // Reads the panel again after a write, or says the row had changed meanwhile.
    void afterPress(std::optional<bool> written);

    int prgId_ = 0;
    int responsibleOrgId_ = 0;
    int typeId_ = 0;
    QList<int> prescribed_;
    QList<Reason> reasons_;
    QList<GroupResult> results_;
    std::optional<IpraOutcome> outcome_;
    QHash<int, EventReturn> returns_;
};

}  // namespace korvel
