#pragma once

#include "harness/test_database.h"
#include "import/run_report.h"
#include "support/ipra_generator.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace korvel::test {

// A file of tests/data.
QString fixturePath(const QString& name);
QByteArray fixtureData(const QString& name);

// The rows of a one-column query, in its order (each row's text, NULL as "∅").
QStringList rows(TestDatabase& db, const QString& sql);

// Row counts of every table the import and the harvest write.
QMap<QString, int> tableCounts(TestDatabase& db);

// Empties those tables (ids start again at 1).
void clearImportTables(TestDatabase& db);

// A generated document with every part: both addresses, one telephone, a representative.
GeneratedIpra FullIpra(int index);

// Writes `data` as `folder`/`name`; returns the path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& data);

// `xml` without its first element `name` (from its start tag to its end tag).
QByteArray withoutElement(QByteArray xml, const QByteArray& name);

// A report that keeps everything a run tells it.
class RecordingReport : public RunReport {
  public:
    struct Progress {
        int done;
        int total;
        friend bool operator==(const Progress&, const Progress&) = default;
    };

    void begin(int total) override { begun.append(total); }
    void log(const QString& line) override {
        lines.append(line);
        events.append(u"log "_qs + line);
    }
    void progress(int done, int total) override {
        steps.append({done, total});
        events.append(u"progress %1/%2"_qs.arg(done).arg(total));
    }
    void message(const QString& text) override {
        messages.append(text);
        events.append(u"message "_qs + text);
    }
    void breathe() override {
        ++breaths;
        if (stopAfterBreaths > 0 && breaths >= stopAfterBreaths) {
            stop = true;
        }
    }
    bool stopRequested() override { return stop; }

    QList<int> begun;
    QStringList lines;
    QList<Progress> steps;
    QStringList messages;
    QStringList events;  // "log …", "progress i/n", "message …" in the order they came
    int breaths = 0;
    int stopAfterBreaths = 0;  // asks to stop at that breath (0: never)
    bool stop = false;
};

}  // namespace korvel::test
