#pragma once

#include <QPlainTextEdit>
#include <QPointer>

namespace korvel {

class DataSource;

// A read-only memo bound to one column of a data source (dbm…): it shows
// that column of the query's current row and follows the row as it moves.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit DbMemo(QWidget* parent = nullptr);

    // trimmed: show the text without surrounding blanks (padded names).
    void setDataSource(DataSource& source, const QString& field, bool trimmed = false);
    const QString& field() const { return field_; }

  private:
    void refresh();

    QPointer<DataSource> source_;
    QString field_;
    bool trimmed_ = false;
};

}  // namespace korvel
