/*
 * Turns import files into SQL scripts and times psql running them. WritePsqlFloorScripts parses
 * the files and has fileStatement build one statement from each, with personParts adding the rows
 * of the persons; the small helpers above them return values as SQL text. Parsing and writing are
 * finished before a Run function starts its clock, so the measured time holds only psql and the
 * server. A script's head stores the id of its run row in the psql variable run, which the
 * statements after it use.
 */
#include "psql_floor.h"

#include "import/ipra_apply.h"
#include "records/prg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <memory>
#include <vector>

namespace korvel::bench {
namespace {

// A literal of the bench's own generated text (standard_conforming_strings is on).
QString quoted(const QString& text) {
    // Doubling the quote keeps it inside the literal: O'Neil becomes 'O''Neil'. The copy is needed
    // because replace() edits in place. psql does not substitute variables inside quoted literals,
    // so a colon in a name stays plain text.
    return u'\'' + QString(text).replace(u'\'', u"''"_qs) + u'\'';
}
QString day(Day d) {
    // The cast matters in the values lists: a bare literal there comes out of the select as text,
    // which PostgreSQL does not assign to a date column.
    return quoted(dateOfDay(d).toString(u"yyyy-MM-dd"_qs)) + u"::date"_qs;
}
QString number(qint64 n) {
    return QString::number(n);
}
// "(a, b, …)": values joined, never put into a text with markers of its own.
QString tuple(const QStringList& values) {
    return u'(' + values.join(u", "_qs) + u')';
}

// The rows of one person below the programme (CTE p): the person (CTE `name`), then its
// addresses (one per type, the later one) and its document (the last of the list).
QStringList personParts(const TPerson& person, const QString& name) {
    // The CTE names derive from `name`: "o" gives o, oa and od, "r" gives r, ra and rd, none of
    // which meets the p, g and m of fileStatement. The address and document inserts take the
    // person's key from what the first CTE returns.
    QStringList parts;
    parts << name +
                 u" as (insert into k_person (prgid, snils, lname, fname, sname, bdate, ptype, "
                 "docid, addrid) select p.id, "_qs +
                 QStringList{quoted(person.snils.text()),
                             quoted(person.lastName.text()),
                             quoted(person.firstName.text()),
                             quoted(person.secondName.text()),
                             day(person.birthDate),
                             number(person.personType),
                             u"0"_qs,
                             u"0"_qs}
                     .join(u", "_qs) +
                 u" from p returning id)"_qs;
    QMap<int, QString> addresses;
    for (const auto& a : person.addresses)
        addresses[a->addressType] =
            tuple({quoted(a->fullText.text()), number(a->addressType), quoted(a->place.text()),
                   quoted(a->street.text()), quoted(a->appartment.text()),
                   quoted(person.phone.text()), quoted(a->house.text())});
    // An empty values list is a syntax error, so a person without addresses gets no address CTE at
    // all.
    if (!addresses.isEmpty())
        parts << name +
                     u"a as (insert into k_address (pid, afull, atype, place, street, appart, "
                     "phone, house) select "_qs +
                     name + u".id, v.* from "_qs + name + u", (values "_qs +
                     QStringList(addresses.values()).join(u", "_qs) + u") v)"_qs;
    if (!person.documents.empty()) {
        const TDoc& d = *person.documents.back();
        parts << name +
                     u"d as (insert into k_doc (pid, title, series, numb, issuer, issuedt) "
                     "select "_qs +
                     name + u".id, "_qs +
                     QStringList{quoted(d.title.text()), quoted(d.series.text()),
                                 quoted(d.number.text()), quoted(d.issuer.text()), day(d.issueDate)}
                         .join(u", "_qs) +
                     u" from "_qs + name + u')';
    }
    return parts;
}

// The new keys travel by "returning id": p yields the programme's id, and the other parts select
// from p. They could not look the row up in prg, because all parts of one statement see the same
// snapshot, taken before its inserts. PostgreSQL runs inserting CTEs to completion even when
// nothing reads them, so g and m take effect without being mentioned again.
QString fileStatement(int seq, const QString& path, const IpraReadResult& read, const TPRG& r) {
    QStringList parts;
    parts << u"p as (insert into prg (okr_id, nreg, dt, snils, lname, fname, sname, bdate, "
             "gndr, oivid, docnum, docdt, prg, prgnum, prgdt, mseid, udt) values "_qs +
                 tuple({u"1"_qs, u"44"_qs, day(r.developDate), quoted(r.snils.text()),
                        quoted(r.lastName.text()), quoted(r.firstName.text()),
                        quoted(r.secondName.text()), day(r.birthDate), number(r.gender), u"1"_qs,
                        quoted(r.protocolNum.text()), day(r.protocolDate), u"1"_qs,
                        quoted(r.number.text()), day(r.issueDate), quoted(r.mseId.text()),
                        u"current_timestamp"_qs}) +
                 u" returning id)"_qs;
    // A group whose type has no stored code is left out. With two groups mapping to code 3, the
    // second replaces the first, so the statement holds one row for that code.
    QMap<int, QString> groups;  // one row per stored code, the later group's
    for (const auto& g : r.eventGroups) {
        if (const std::optional<qint32> code = TPRG::StoredGroupType(g->typeId))
            groups[*code] = tuple({number(*code), g->need ? u"true"_qs : u"false"_qs,
                                   day(g->periodFrom), day(g->periodTo), quoted(g->executor)});
    }
    if (!groups.isEmpty())
        parts << u"g as (insert into k_ipra_evnt (prgid, typeid, need, pfrom, pto, execut) "
                 "select p.id, v.* from p, (values "_qs +
                     QStringList(groups.values()).join(u", "_qs) + u") v)"_qs;
    parts << u"m as (insert into k_ipra_mo (prgid, send_mo, enddt) select p.id, "_qs +
                 quoted(r.senderName) + u", "_qs + day(r.endDate) + u" from p)"_qs;
    if (r.owner)
        parts << personParts(*r.owner, u"o"_qs);
    if (r.representative)
        parts << personParts(*r.representative, u"r"_qs);
    // The ledger row is the main statement and takes its prgid from p. :run stands outside quotes,
    // so psql puts the run's id there before sending.
    return u"with "_qs + parts.join(u",\n"_qs) +
           u"\ninsert into k_import_file (run_id, seq, path, size, sha256, outcome, prgid) "
           "select :run, "_qs +
           QStringList{number(seq),       quoted(QDir::toNativeSeparators(path)),
                       number(read.size), quoted(QString::fromLatin1(read.sha256)),
                       u"'stored'"_qs,    u"p.id"_qs}
               .join(u", "_qs) +
           u" from p;\n"_qs;
}

}  // namespace

void WritePsqlFloorScript(const QStringList& files, const QString& scriptPath) {
    WritePsqlFloorScripts(files, 1, scriptPath);
}

QStringList WritePsqlFloorScripts(const QStringList& files, int sessions, const QString& stem) {
    QStringList paths;
    // Declared before the streams so that it is destroyed after them: each QTextStream flushes its
    // buffer into its file when it goes, and the file must still be open then.
    std::vector<std::unique_ptr<QFile>> scripts;
    std::vector<std::unique_ptr<QTextStream>> outs;
    for (int k = 0; k < sessions; ++k) {
        // One session writes to `stem` itself; three write to stem.0, stem.1 and stem.2.
        paths << (sessions == 1 ? stem : stem + u'.' + QString::number(k));
        scripts.push_back(std::make_unique<QFile>(paths.last()));
        if (!scripts.back()->open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(paths.last()));
        // ON_ERROR_STOP makes psql end with a non-zero exit code at the first failing statement,
        // which the runners depend on to notice a failure. \gset keeps the returned id as the
        // variable run.
        outs.push_back(std::make_unique<QTextStream>(scripts.back().get()));
        *outs.back() << "\\set ON_ERROR_STOP 1\n"
                        "insert into k_import_run (kind) values ('import') returning id as run "
                        "\\gset\n";
    }
    // Counts from zero over all the files: it picks the script, and plus one it is the ledger's
    // seq. With 3 sessions, files 0 to 4 go to scripts 0, 1, 2, 0, 1, so script 0 holds seq 1 and
    // 4. `sessions` must be at least 1.
    int seq = 0;
    for (const QString& path : files) {
        TPRG record;
        const IpraReadResult read = ReadIpraRecord(path, record);
        if (!read.isRead())
            qFatal("not read: %s", qPrintable(path));
        *outs[size_t(seq % sessions)] << fileStatement(seq + 1, path, read, record);
        ++seq;
    }
    return paths;
}

ChildRun RunPsqlScriptsAtOnce(const QStringList& scriptPaths, const QString& database,
                              const QString& login, const QString& password) {
    const QString psql = QStandardPaths::findExecutable(u"psql"_qs);
    if (psql.isEmpty())
        qFatal("psql is not installed");
    // The password goes into a copy of the environment that only the psql processes receive; this
    // process's own stays unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"PGPASSWORD"_qs, password);
    std::vector<std::unique_ptr<QProcess>> runs;
    // Started before the first psql, so the figure includes starting the processes and connecting.
    QElapsedTimer t;
    t.start();
    for (const QString& script : scriptPaths) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setProcessEnvironment(env);
        runs.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // start() does not wait for the script, which lets the sessions overlap. -X keeps a
        // personal psqlrc from changing the run.
        runs.back()->start(
            psql, {u"-X"_qs, u"-q"_qs, u"-h"_qs, qEnvironmentVariable("KORVEL_PGHOST"), u"-p"_qs,
                   qEnvironmentVariable("KORVEL_PGPORT"), u"-U"_qs, login, u"-d"_qs, database,
                   u"-f"_qs, script});
    }
    ChildRun all;
    all.exitCode = 0;
    // Waiting in list order still gives the slowest one's time: with runs of 6 s and 4 s the first
    // wait takes 6 s and the second returns at once. A psql that could not be started makes
    // waitForFinished() return false and counts as failed.
    for (const auto& run : runs) {
        if (!run->waitForFinished(-1) || run->exitStatus() != QProcess::NormalExit ||
            run->exitCode() != 0)
            all.exitCode = 1;
    }
    all.seconds = double(t.nsecsElapsed()) / 1e9;
    return all;
}

ChildRun RunPsqlScript(const QString& scriptPath, const QString& database, const QString& login,
                       const QString& password) {
    const QString psql = QStandardPaths::findExecutable(u"psql"_qs);
    if (psql.isEmpty())
        qFatal("psql is not installed");
    // RunChild takes no environment, so the password is set in this process's own for the length
    // of the call and removed once the child has ended.
    qputenv("PGPASSWORD", password.toLocal8Bit());
    const ChildRun run =
        RunChild(psql, {u"-X"_qs, u"-q"_qs, u"-h"_qs, qEnvironmentVariable("KORVEL_PGHOST"),
                        u"-p"_qs, qEnvironmentVariable("KORVEL_PGPORT"), u"-U"_qs, login, u"-d"_qs,
                        database, u"-f"_qs, scriptPath});
    qunsetenv("PGPASSWORD");
    return run;
}

}  // namespace korvel::bench
