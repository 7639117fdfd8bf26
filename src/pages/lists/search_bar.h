#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;

namespace korvel {

// The search field above an IPRA list with «Найдено: N» beside it. The
// list follows the typing after a short pause; Esc clears the field.
class SearchBar : public QWidget {
    Q_OBJECT
  public:
    explicit SearchBar(QWidget* parent = nullptr);

    QString text() const;
    void setFound(int rows, bool more = false);  // more: rows still being read
    // Runs the pending search now (tests, and Enter).
    void flush();
    // Empties the field without announcing it (the list is read by the caller).
    void clearQuietly();

    static constexpr int kDelayMs = 300;

    QLineEdit* eSearch;
    QLabel* lFound;

  signals:
    void searchChanged(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTimer* pause_;
    QString sent_;
};

}  // namespace korvel
