#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace korvel {

// «История»: the lines of an IPRA's history, newest first, to read and close.
class HistoryDialog : public QDialog {
    Q_OBJECT
  public:
    HistoryDialog(const QString& ipraNumber, const QStringList& lines, QWidget* parent);

    QPlainTextEdit* mHistory;
};

}  // namespace korvel
