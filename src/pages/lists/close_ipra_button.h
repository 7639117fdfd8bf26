#pragma once

#include <QPushButton>
#include <functional>

class QDialog;

namespace korvel {

class Query;

// Closing and reopening the current IPRA of a list page, for the reviewer and full access
// (8 and 10; the database holds the others to that as well). Its words follow the row:
// «Открыть ИПРА…» for a closed one, «Закрыть старую ИПРА…» where the list marks a newer IPRA
// of the same person (the reason «Замена новой ИПРА» then chosen to begin with), else
// «Закрыть ИПРА…». The page places it in its layout and calls follow() when its row changes;
// after a change it emits changed(), on which the page reads its list again.
class CloseIpraButton : public QPushButton {
    Q_OBJECT
  public:
    struct Row {
        int prgId = 0;  // 0: no IPRA
        QString number;
        bool closed = false;
        QString newer;  // the mark of a newer IPRA of the person; empty without one
    };
    using CurrentRow = std::function<Row()>;
    CloseIpraButton(QWidget* panel, CurrentRow currentRow);

    // The row of a list of kv_ipra_mo rows (with the lists' newer_ipra column, if any).
    static Row rowOf(const Query& list);

    bool levelMay() const;
    void follow();
    // Closes (the dialog, modal for the window, is returned for the tests) or asks and
    // reopens (nullptr then, and when there is no IPRA or no right).
    QDialog* act();

  signals:
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CurrentRow currentRow_;
};

}  // namespace korvel
