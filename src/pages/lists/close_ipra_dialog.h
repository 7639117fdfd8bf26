#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace korvel {

class DateEdit;

// «Закрытие ИПРА»: closing an IPRA without execution — a reason of the dictionary, a date
// (today to begin with) and a comment. «Закрыть ИПРА» writes it and ends the dialog; a
// refusal (a check, or the database's) is shown and the dialog stays, with what was typed.
// Full access keeps the reasons from here («Справочник…»).
class CloseIpraDialog : public QDialog {
    Q_OBJECT
  public:
    // `reasonId`: the reason chosen to begin with (0: none).
    CloseIpraDialog(int prgId, const QString& number, int reasonId, QWidget* parent = nullptr);

    void bCloseIpraClick();
    void bCloseReasonsClick();
    int chosenReason() const;

    QComboBox* cbCloseReason;
    DateEdit* deCloseDate;
    QPlainTextEdit* mCloseNote;
    QPushButton* bCloseIpra;
    QPushButton* bCloseReasons;

  private:
    void loadReasons(int selectId);
    int prgId_;
};

}  // namespace korvel
