#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// A reason of a dictionary, as the lists and choices show it.
struct Reason {
    int id = 0;
    QString name;
};

// A dictionary of reasons kept by full access (the database refuses the other levels): why a
// prescribed group was not carried out (k_result_reason, named by k_group_result) and why an
// IPRA was closed without execution (k_close_reason, named by k_ipra_close). A name is there
// once, up to 300 characters; a reason some row names stays. Each keeping returns the
// refusal to show (in Russian), or none when it was done.
class ReasonDictionary {
  public:
    static const ReasonDictionary& results();
    static const ReasonDictionary& closures();

    QList<Reason> load() const;  // in id order
    std::optional<QString> add(const QString& name) const;
    std::optional<QString> rename(int id, const QString& name) const;
    std::optional<QString> remove(int id) const;

  private:
    ReasonDictionary(QString table, QString namedBy, QString inUse)
        : table_(std::move(table)), namedBy_(std::move(namedBy)), inUse_(std::move(inUse)) {}
    QString sql(const char* text) const;

    QString table_;    // the dictionary
    QString namedBy_;  // the table whose reason_id names its rows
    QString inUse_;    // the refusal of deleting a reason in use
};

}  // namespace korvel
