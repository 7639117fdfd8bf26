#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

namespace korvel::bench {

// The times of every action of every desk, by action, and the errors met.
class Latencies {
  public:
    void add(const QString& action, double ms);
    void error(const QString& action, const QString& text);

    struct Figures {
        int count = 0;
        double p50 = 0, p95 = 0, p99 = 0, max = 0;
        int errors = 0;
    };
    Figures of(const QString& action) const;
    QStringList actions() const;  // in the order first met
    int errors() const;
    QStringList firstErrors() const { return firstErrors_; }

  private:
    mutable std::mutex mutex_;
    QStringList order_;
    QHash<QString, std::vector<double>> samples_;
    QHash<QString, int> errors_;
    QStringList firstErrors_;
};

}  // namespace korvel::bench
