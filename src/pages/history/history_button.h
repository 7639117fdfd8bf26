#pragma once

#include <QList>
#include <QPushButton>
#include <functional>

namespace korvel {

class HistoryDialog;
class Query;

// «История» for the current IPRA of a page, for the levels the page offers it to: the
// reviewer and full access (8 and 10) everywhere, the organisation (0) on its own cases,
// read only (the server gives each level only the history it may read). The page places it
// in its layout; it shows itself whenever the panel it watches is shown, as the level is
// known only once someone signed in.
class HistoryButton : public QPushButton {
    Q_OBJECT
  public:
    // currentIpra gives the id of the IPRA the page shows (0: none) and its number.
    using CurrentIpra = std::function<std::pair<int, QString>()>;
    HistoryButton(QWidget* panel, CurrentIpra currentIpra, QList<int> levels = {8, 10});

    bool levelMayRead() const;
    // The IPRA of the current row of a list of kv_ipra_mo rows (id 0 when it has none).
    static std::pair<int, QString> currentRow(const Query& list);
    // Opens the history of the current IPRA (nothing when there is none). The dialog is
    // modal for the window and ends by itself; it is returned for the tests.
    HistoryDialog* showHistory();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CurrentIpra currentIpra_;
    QList<int> levels_;
};

}  // namespace korvel
