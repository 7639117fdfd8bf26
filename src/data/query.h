#pragma once

#include "data/field.h"
#include "data/list_reader.h"
#include "data/row_store.h"
#include "data/statement.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

// A query (adoq…): opening runs it and fetches the whole result into its own
// buffer, so the row count is known and the rows can be walked, located and
// shown by a grid (through a DataSource) sharing one current row.
//
// A list of hundreds of thousands of rows may instead be read in screens
// (setFirstRows): opening reads the first rows, the rest arrive behind them
// while the program waits for the user, read in a thread of its own through a
// connection of its own (ListReader). Meanwhile the row count is the rows read so far;
// walking past them, locating a row that is not among them, going to a
// bookmark beyond them and filtering first read the rest.
class Query : public Statement {
    Q_OBJECT
  public:
    Query(Connection& connection, QString name, QString sql);
    ~Query() override;

    // 0 (the default): the whole result at once.
    void setFirstRows(int rows) { firstRows_ = rows; }
    bool fetching() const { return streaming_; }
    void fetchAll();  // the rest of the rows now

    // Opening an open query keeps its old result; close it to run it again.
    void open();
    void close();
    bool isOpen() const { return open_; }

    void first();
    void next();
    bool eof() const { return current_ >= recordCount(); }
    int recordCount() const;
    int currentRow() const { return current_; }  // among the rows seen
    void moveTo(int row);

    int columnCount() const { return int(columns_.size()); }
    const QStringList& columnNames() const { return columns_; }
    int columnIndex(const QString& name) const;  // -1 when there is none

    // The named column of the current row; NULL when there is no current row.
    Field field(const QString& column) const;
    Field operator[](const QString& column) const { return field(column); }
    // Raw value by (seen row, column index), for the grid models.
    QVariant valueAt(int row, int column) const;

    bool locate(const QString& column, const QVariant& value);

    // The position of the current row, to come back to after a reopen.
    using Bookmark = int;
    Bookmark bookmark() const { return current_; }
    void gotoBookmark(Bookmark b);

    // "column op literal" with op one of = <> < > <= >=, e.g. "tid>0".
    void setFilter(const QString& expression);
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // While suspended the bound grids do not follow the query; resuming
    // shows them the result and current row as they are then.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return suspended_ > 0; }

  signals:
    void resultChanged();  // opened, closed, filtered
    void currentRowChanged(int row);
    void rowsAppended(int first, int last);  // rows read behind the first ones
    void fetchFinished();                    // the last of them; the count is final
    void fetchFailed(const QString& error);  // reading the rest failed: the rows so far stay

  protected:
    void textAboutToChange() override { close(); }

  private:
    int sourceRow(int row) const { return visible_ ? (*visible_)[size_t(row)] : row; }
    void readColumns(const QSqlQuery& q);
    void setColumns(const QStringList& names, const QList<bool>& isBit);
    void readRows(QSqlQuery& q);  // appends
    void openStream();
    // The rows the reader has read so far (with wait, all of them); the failure's text.
    QString takeRest(bool wait);
    void endStream();
    void rowsArrived(int first);
    void applyFilter();
    void notifyResult();
    void notifyCurrent();

    bool open_ = false;
    QStringList columns_;
    QHash<QString, int> columnIndex_;
    RowStore rows_;
    std::optional<std::vector<int>> visible_;  // row numbers passing the filter
    int current_ = 0;
    QString filterText_;
    std::function<bool(size_t row)> filter_;  // by stored row
    bool filtered_ = false;
    int suspended_ = 0;
    bool pendingResult_ = false;
    QList<bool> isBit_;
    int firstRows_ = 0;
    bool streaming_ = false;
    std::unique_ptr<ListReader> reader_;                // made for the first stream
    int readerMadeFor_ = -1;                            // the generation of connection() it follows
    std::vector<std::unique_ptr<ListReader>> retired_;  // ending a read of before
    std::shared_ptr<ListReader::Read> read_;            // the one under way
};

// Closes a shared query when the scope is left, however it is left: the
// next user finds it closed.
class CloseOnExit {
  public:
    explicit CloseOnExit(Query& q) : q_(q) {}
    ~CloseOnExit() { q_.close(); }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

  private:
    Query& q_;
};

}  // namespace korvel
