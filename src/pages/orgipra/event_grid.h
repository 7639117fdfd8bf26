#pragma once

#include "pages/orgipra/event_grid_rows.h"

#include <QHash>
#include <QList>
#include <QTableWidget>

namespace korvel {

// An event grid (sgEvents1 to sgEvents4): six columns under one title row, the id and the
// state hidden, one row per event, text wrapped, rows as high as their text needs. The
// title row is the grid's header, so row r here is the r-th row below the titles.
class EventGrid : public QTableWidget {
    Q_OBJECT
  public:
    static constexpr int kDefaultRowHeight = 18;
    static constexpr int kNameWidth = 200;  // the event name's designed width

    explicit EventGrid(QWidget* parent = nullptr);

    // The titles of columns 1 to 4; columns 0 and 5 carry none.
    void writeTitles();
    // Back to one empty row of the default height: every row shrinks again.
    void clearRows();
    // The rows after the titles, replacing what was there, fitted at once or, while the
    // grid is hidden, when it is next shown.
    enum class Fit { Now, WhenShown };
    void setRows(const QList<EventGridRow>& rows, Fit fit = Fit::Now);

    // Marks the rows of returned events: each cell's hint is the latest return with its
    // reason (hints by the event id of column 0), and the name cell carries a mark.
    void markReturns(const QHash<int, QString>& hints);
    // The hint of a row's return, empty when it has none.
    QString returnHint(int row) const;

    QString cellText(int row, int column) const;
    EventGridRow rowAt(int row) const;
    // Lets every row grow to the wrapped height of its tallest cell; rows never shrink here.
    void fitRows();

  signals:
    // The user selected a cell, with the mouse (also the cell already current) or the
    // keyboard (sgEvents1SelectCell). Refills and selections made by the program stay quiet.
    void cellSelected(int row, int column);

  protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // The event name takes the room the other columns leave (never less than designed),
    // until the user sets a width himself.
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;

  private:
    void fillNameColumn();

    bool filling_ = false;
    bool userSized_ = false;
    bool byUser_ = false;         // inside a mouse press or key press of the user
    bool pressSelected_ = false;  // the press made a cell current (and said so)
    bool unfitted_ = false;       // rows set while hidden, not yet fitted
};

}  // namespace korvel
