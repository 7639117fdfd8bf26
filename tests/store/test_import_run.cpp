// The import run against a real database: counters, log lines, and how each kind of file
// that cannot be stored is told and passed over, or ends the run.
#include "data/dm.h"
#include "data/errors.h"
#include "harness/cutting_proxy.h"
#include "harness/test_database.h"
#include "import/collect_xml_files.h"
#include "import/import_run.h"
#include "import/run_texts.h"
#include "store/statement_store.h"
#include "store/store_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// The tests count on one index giving the same bytes each time: generated(3) written under three
// names has to pass for one content in the ledger tests.
QByteArray generated(int index) {
    return IpraDocument(FullIpra(index));
}

// The folder is searched inside the chooser that RunImportCommand calls. XmlFileList writes to the
// same report as the run, so a warning about an empty folder ends up among the messages the test
// checks.
RunOutcome importFolder(const QString& folder, RecordingReport& report) {
    return RunImportCommand(
        report, [&] { return std::optional<FileList>(XmlFileList(folder, report)); }, {});
}

// Hands the run a fixed list, so the order of files is the test's own. Tests that check ledger
// positions or the file at which a run ends need this; importFolder leaves the order to the
// directory listing.
RunOutcome importList(const QStringList& files, RecordingReport& report,
                      const ImportSettings& settings = {}) {
    return RunImportCommand(
        report, [&] { return std::optional<QStringList>(files); }, {}, settings);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

class TestImportRun : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is destroyed before it: the connection module does not outlive the
    // database object whose settings it was built from.
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<QTemporaryDir> dir_;

    QString file(const QString& name, const QByteArray& data) {
        return native(writeFile(dir_->path(), name, data));
    }
    // 1.xml to 3.xml, three different IPRAs.
    QStringList threeFiles() {
        return {file(u"1.xml"_qs, generated(1)), file(u"2.xml"_qs, generated(2)),
                file(u"3.xml"_qs, generated(3))};
    }
    // The program's connection runs through `proxy` from here on.
    void connectThrough(CuttingProxy& proxy) {
        ConnectionSettings settings = db_->settings();
        settings.dataSource = proxy.throughProxy(settings.dataSource);
        dm_.reset();
        dm_ = std::make_unique<Tdm>(settings);
    }

  private slots:
    void initTestCase() { db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty); }
    void init() {
        // Reset before the new module is built: with the assignment alone, the new Tdm would be
        // constructed while the old one still existed.
        dm_.reset();  // a test may have changed its settings
        dm_ = std::make_unique<Tdm>(db_->settings());
        // Leftover ledger rows would make files of equal content count as unchanged in the next
        // test. One test also expects run_id 1, so the numbering of runs has to start afresh here.
        clearImportTables(*db_);
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    // The module goes first, so that its connection is given up while the database object still
    // exists.
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    // Tells the two counters apart. The run writes three files, so three are stored, but the
    // programme of b.xml is already in the database, so added is 2.
    void threeFilesOneImportedBefore() {
        const QStringList paths = {file(u"a.xml"_qs, generated(1)), file(u"b.xml"_qs, generated(2)),
                                   file(u"c.xml"_qs, generated(3))};
        RecordingReport first;
        QCOMPARE(ImportFiles({paths[1]}, first, {}).added, 1);

        RecordingReport report;
        const RunOutcome outcome = importFolder(dir_->path(), report);
        QCOMPARE(outcome.handled, 3);
        QCOMPARE(outcome.added, 2);
        QVERIFY(!outcome.stopped);
        QCOMPARE(report.steps.last(), (RecordingReport::Progress{3, 3}));
        QCOMPARE(report.begun, QList<int>{3});
        QCOMPARE(report.lines.first(), u"Загрузка данных в БД..."_qs);
        QCOMPARE(report.lines.last(), u"Загружено новых записей - 2"_qs);
        // the file lines in the order the folder gave them, each with its full path
        QCOMPARE(report.lines[4], FileCountsLine(3, 0, 0, 0));
        // Six lines are expected: the start, three paths at 1 to 3, the file counts at 4 and the
        // total at 5. The folder may give its files in any order, so the paths are sorted before
        // they are compared with a, b, c.
        QStringList found = report.lines.mid(1, 3);
        QCOMPARE(report.lines.size(), 6);
        found.sort();
        QCOMPARE(found, paths);
        QVERIFY(report.messages.isEmpty());
        QCOMPARE(db_->count(u"prg"_qs), 3);
    }

    // Equal counts in the tables mean that the second run neither doubled rows nor dropped any.
    void secondRunChangesNoRowCount() {
        for (int i = 0; i < 4; ++i)
            file(u"f%1.xml"_qs.arg(i), generated(10 + i));
        RecordingReport first;
        QCOMPARE(importFolder(dir_->path(), first).added, 4);
        const auto counts = tableCounts(*db_);
        RecordingReport second;
        QCOMPARE(importFolder(dir_->path(), second).added, 0);
        QCOMPARE(second.lines.last(), u"Загружено новых записей - 0"_qs);
        QCOMPARE(second.steps.last(), (RecordingReport::Progress{4, 4}));
        QCOMPARE(tableCounts(*db_), counts);
    }

    // An empty optional means that the user chose nothing, which differs from a chosen empty list.
    // The run still writes its start, count and total lines, but reports no progress and shows no
    // message.
    void cancelledChooserHandlesNoFile() {
        RecordingReport report;
        const RunOutcome outcome =
            RunImportCommand(report, [] { return std::optional<QStringList>(); }, {});
        QCOMPARE(report.lines,
                 (QStringList{u"Загрузка данных в БД..."_qs, FileCountsLine(0, 0, 0, 0),
                              u"Загружено новых записей - 0"_qs}));
        QVERIFY(report.steps.isEmpty());
        QVERIFY(report.messages.isEmpty());
        QCOMPARE(outcome.handled, 0);
        QCOMPARE(db_->count(u"prg"_qs), 0);
    }

    void emptyFolderWarnsAndHandlesNoFile() {
        file(u"b.xml.bak"_qs, generated(1));
        RecordingReport report;
        importFolder(dir_->path(), report);
        QCOMPARE(report.messages,
                 QStringList{u"Не найдены файлы *.xml! Выберите другую папку."_qs});
        QCOMPARE(report.lines,
                 (QStringList{u"Загрузка данных в БД..."_qs, FileCountsLine(0, 0, 0, 0),
                              u"Загружено новых записей - 0"_qs}));
        QCOMPARE(db_->count(u"prg"_qs), 0);
    }

    void unparsableFileIsShownAndTheRunGoesOn() {
        const QString broken = file(u"1.xml"_qs, fixtureData(u"broken_not_well_formed.xml"_qs));
        const QString good = file(u"2.xml"_qs, generated(1));
        RecordingReport report;
        const RunOutcome outcome = importList({broken, good}, report);
        QCOMPARE(outcome.added, 1);
        QCOMPARE(report.messages.size(), 1);
        // The parser's own wording is not fixed here. Everything after the first "Причина"
        // separator is cut out of the message, checked not to be empty, and then used to build the
        // full expected texts.
        const QString reason = report.messages[0].section(u"\nПричина: "_qs, 1);
        QVERIFY2(!reason.isEmpty(), qPrintable(report.messages[0]));
        QCOMPARE(report.messages[0],
                 u"Файл %1 пропущен: его не удалось прочитать как документ XML. Проверьте, что "
                 "это файл ИПРА и что он не повреждён.\nПричина: %2"_qs.arg(broken, reason));
        // Checks the order across all channels: the broken file is logged, then shown, and only
        // then counted as progress 1/2. A file that cannot be parsed still takes its step, so the
        // bar reaches 2/2.
        QCOMPARE(report.events,
                 (QStringList{u"log Загрузка данных в БД..."_qs,
                              u"log Файл %1 не прочитан: %2"_qs.arg(broken, reason),
                              u"message "_qs + report.messages[0], u"progress 1/2"_qs,
                              u"progress 2/2"_qs, u"log "_qs + FileCountsLine(1, 0, 1, 0),
                              u"log Загружено новых записей - 1"_qs}));
        QCOMPARE(db_->count(u"prg"_qs), 1);
    }

    // These documents are well formed but cannot be stored. Unlike a parse failure they are only
    // logged, with no message shown, and the good file behind them must still go in.
    void fileNotStoredIsLoggedAndTheRunGoesOn_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("why");  // in the log line
        QTest::newRow("value before its group")
            << fixtureData(u"broken_value_before_start.xml"_qs)
            << u"не загружен: элемент «MedSectionEventGroupsGroupNeed» без предшествующего "
               "«MedSectionEventGroupsGroupGroupTypect:Id»"_qs;
        QTest::newRow("root other than tIPRA")
            << fixtureData(u"broken_wrong_root.xml"_qs)
            << u"не загружен: корневой элемент «IPRA», а не «tIPRA»"_qs;
        // This row and the next take one element out of the same fixture, so the refusal can be
        // put down to that element alone.
        QTest::newRow("no identifier") << withoutElement(fixtureData(u"ipra_complete.xml"_qs), "Id")
                                       << u"не загружен: нет идентификатора ИПРА (элемент Id)"_qs;
        QTest::newRow("no owner")
            << withoutElement(fixtureData(u"ipra_complete.xml"_qs), "Person")
            << u"не загружен: нет сведений о получателе (элемент PersonFIOct:LastName)"_qs;
    }
    void fileNotStoredIsLoggedAndTheRunGoesOn() {
        QFETCH(QByteArray, document);
        QFETCH(QString, why);
        const QString bad = file(u"bad.xml"_qs, document);
        const QString good = file(u"good.xml"_qs, generated(1));
        RecordingReport report;
        const RunOutcome outcome = importList({bad, good}, report);
        QCOMPARE(report.lines,
                 (QStringList{u"Загрузка данных в БД..."_qs, u"Файл %1 %2"_qs.arg(bad, why),
                              FileCountsLine(1, 0, 1, 0), u"Загружено новых записей - 1"_qs}));
        QVERIFY(report.messages.isEmpty());
        QCOMPARE(outcome.handled, 2);
        QCOMPARE(report.steps.last(), (RecordingReport::Progress{2, 2}));
        QCOMPARE(db_->count(u"prg"_qs), 1);
        QCOMPARE(db_->count(u"k_person"_qs), 2);  // the good file's owner and representative
    }

    // The ledger: a file whose content is stored is passed over, a changed one is stored
    // again, --force stores them all, and a programme deleted since takes its file back.
    void ledgerPassesOverWhatIsStored() {
        const QStringList files = threeFiles();
        RecordingReport first;
        QCOMPARE(importList(files, first).stored, 3);

        GeneratedIpra changed = FullIpra(2);
        changed.lastName = u"ИЗМЕНЁННАЯ"_qs;
        file(u"2.xml"_qs, IpraDocument(changed));
        RecordingReport second;
        const RunOutcome outcome = importList(files, second);
        QCOMPARE(second.lines,
                 (QStringList{u"Загрузка данных в БД..."_qs, FileCountsLine(1, 2, 0, 0),
                              u"Загружено новых записей - 0"_qs}));
        QCOMPARE(outcome.unchanged, 2);
        QCOMPARE(
            db_->scalar(u"select count(*) from k_person where lname = 'ИЗМЕНЁННАЯ'"_qs).toInt(), 1);

        RecordingReport forced;
        ImportSettings force;
        force.force = true;
        QCOMPARE(importList(files, forced, force).stored, 3);

        db_->exec(u"delete from prg where mseid = '%1'"_qs.arg(FullIpra(3).id));
        RecordingReport afterDelete;
        const RunOutcome back = importList(files, afterDelete);
        QCOMPARE(back.stored, 1);
        QCOMPARE(back.added, 1);
        QCOMPARE(db_->count(u"prg"_qs), 3);
        // One row for each file stored, with what it held and where it went.
        QCOMPARE(rows(*db_,
                      u"select count(*) || ' ' || count(distinct sha256) || ' ' || "
                      "count(prgid) from k_import_file where outcome = 'stored'"_qs),
                 QStringList{u"8 4 6"_qs});  // the deleted programme's two rows lost their link
        QCOMPARE(db_->scalar(u"select size = %1 from k_import_file where seq = 1 limit 1"_qs.arg(
                                 QFileInfo(files[0]).size()))
                     .toBool(),
                 true);
    }

    // A stored file is known by its hash before it is parsed: a limit that refuses it now
    // (and refuses a new file) passes it over as unchanged. A second file of one content in
    // a single run is unchanged too, with one worker or several.
    void unchangedFileIsKnownBeforeItIsParsed() {
        const QString stored = file(u"1.xml"_qs, generated(1));
        RecordingReport first;
        QCOMPARE(importList({stored}, first).stored, 1);
        const QString fresh = file(u"2.xml"_qs, generated(2));
        ImportSettings strict;
        strict.limits.maxAttributes = 1;  // the root element has four
        RecordingReport second;
        // With the limit at 1 either file would fail to parse. The stored one is recognised first
        // and adds no line of its own; the fresh one is refused with the reason, giving counts of
        // 0 stored, 1 unchanged and 1 refused.
        const RunOutcome outcome = importList({stored, fresh}, second, strict);
        QCOMPARE(outcome.unchanged, 1);
        QCOMPARE(outcome.refused, 1);
        QCOMPARE(second.lines.mid(1, 2),
                 (QStringList{u"Файл %1 не загружен: у элемента больше 1 атрибутов"_qs.arg(fresh),
                              FileCountsLine(0, 1, 1, 0)}));

        for (const int jobs : {1, 3}) {
            // Without this the second pass, with three workers, would find both contents already
            // stored by the first and store nothing.
            clearImportTables(*db_);
            const QStringList files = {
                file(u"a.xml"_qs, generated(3)), file(u"b.xml"_qs, generated(3)),
                file(u"c.xml"_qs, generated(4)), file(u"d.xml"_qs, generated(3))};
            ImportSettings settings;
            settings.jobs = jobs;
            RecordingReport report;
            const RunOutcome run = importList(files, report, settings);
            QCOMPARE(run.stored, 2);
            QCOMPARE(run.unchanged, 2);
            // The files a, b and d share one content. The first in list order has to be the one
            // stored, whichever worker finishes first, so the rows are those of a (1) and c (3).
            // Unchanged files leave no ledger row.
            QCOMPARE(rows(*db_, u"select seq from k_import_file order by seq"_qs),
                     (QStringList{u"1"_qs, u"3"_qs}));
        }
    }

    // A refused file is recorded with why, and stays refused in the next run.
    void ledgerKeepsWhyAFileWasRefused() {
        const QString bad = file(u"1.xml"_qs, fixtureData(u"ipra_bad_date.xml"_qs));
        const QString broken = file(u"2.xml"_qs, fixtureData(u"broken_not_well_formed.xml"_qs));
        // A hash recorded as refused does not count as stored: the second run reads both files
        // again, refuses them again and writes two more rows, which makes four.
        for (int run = 0; run < 2; ++run) {
            RecordingReport report;
            QCOMPARE(importList({bad, broken}, report).refused, 2);
        }
        // In SQL, joining text with a null gives null, so a row comes out whole only if its path
        // and reason are filled in. The hash is turned into true or false, as its value is of no
        // interest here.
        const QStringList recorded =
            rows(*db_,
                 u"select run_id || ' ' || seq || ' ' || outcome || ' ' || path || ' ' || "
                 "(sha256 is not null) || ' ' || reason from k_import_file order by id"_qs);
        QCOMPARE(recorded.size(), 4);
        QVERIFY2(recorded[0].startsWith(
                     u"1 1 refused %1 true значение элемента DevelopDate"_qs.arg(bad)),
                 qPrintable(recorded[0]));
        QVERIFY2(recorded[1].startsWith(u"1 2 refused %1 true "_qs.arg(broken)),
                 qPrintable(recorded[1]));
        QVERIFY(recorded[3].startsWith(u"2 2 refused "_qs));
    }

    // An unknown group code costs the group, not the file: the programme is added, the group is
    // named in the log, and the one group with a known code is stored.
    void groupOutsideTheFourCodesIsLogged() {
        const QString path = file(u"g.xml"_qs, fixtureData(u"ipra_group_type_38.xml"_qs));
        RecordingReport report;
        QCOMPARE(importList({path}, report).added, 1);
        QCOMPARE(report.lines[1],
                 u"Файл %1 - группа мероприятий с кодом 38 не загружена: "
                 "известны коды 34, 35, 36 и 37"_qs.arg(path));
        QCOMPARE(rows(*db_, u"select typeid from k_ipra_evnt"_qs), QStringList{u"4"_qs});
    }

    void badValueRefusesItsFile_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("message");  // the element and the value are named
        QTest::newRow("date") << fixtureData(u"ipra_bad_date.xml"_qs)
                              << u"DevelopDate не прочитано: ожидается дата вида ГГГГ-ММ-ДД "
                                 "('01.03.2017' is not a valid date)"_qs;
        QByteArray integer = generated(7);
        const qsizetype code = integer.indexOf("<ct:Id>", integer.indexOf("<GroupType>")) + 7;
        integer.insert(code, "x");  // the first group's type code
        QTest::newRow("integer") << integer
                                 << u"MedSectionEventGroupsGroupGroupTypect:Id не прочитано: "
                                    "ожидается целое число ('x%1' is not a valid integer value)"_qs
                                        .arg(FullIpra(7).groups.front().typeId);
        QByteArray boolean = generated(8);
        const qsizetype need = boolean.indexOf("<Need>") + 6;
        boolean.replace(need, boolean.indexOf("</Need>") - need, "yes");
        QTest::newRow("boolean") << boolean
                                 << u"MedSectionEventGroupsGroupNeed не прочитано: ожидается "
                                    "true, false или число ('yes' is not a valid boolean value)"_qs;
    }
    void badValueRefusesItsFile() {
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        const QString before = file(u"1.xml"_qs, generated(1));
        const QString bad = file(u"2.xml"_qs, document);
        const QString after = file(u"3.xml"_qs, generated(3));
        RecordingReport report;
        const RunOutcome outcome = importList({before, bad, after}, report);
        QCOMPARE(report.lines,
                 (QStringList{u"Загрузка данных в БД..."_qs,
                              u"Файл %1 не загружен: значение элемента %2"_qs.arg(bad, message),
                              FileCountsLine(2, 0, 1, 0), u"Загружено новых записей - 2"_qs}));
        QVERIFY(report.messages.isEmpty());
        QCOMPARE(outcome.refused, 1);
        QCOMPARE(report.steps.last(), (RecordingReport::Progress{3, 3}));
        QStringList ids{FullIpra(1).id, FullIpra(3).id};
        ids.sort();
        QCOMPARE(rows(*db_, u"select mseid from prg order by mseid"_qs), ids);
    }

    // Whichever statement of a file fails, nothing of that file stays, the files before do,
    // and the connection is fit for the next run.
    // psqlODBC's rollback level (Protocol=7.4-N of the data source) must not matter: 0 leaves
    // the failed transaction to the program, 1 rolls it back, 2 rolls back the statement.
    void failedStatementLeavesNoRowOfItsFile_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("what");  // which value of the file says ОТКАЗ
        for (const char* level : {"0", "1", "2"}) {
            QTest::addRow("programme row, first insert, level %s", level)
                << QString::fromLatin1(level) << u"prg"_qs << u"prgnum"_qs << 0;
            QTest::addRow("address, in the middle, level %s", level)
                << QString::fromLatin1(level) << u"k_address"_qs << u"house"_qs << 1;
            QTest::addRow("last document, last statement, level %s", level)
                << QString::fromLatin1(level) << u"k_doc"_qs << u"numb"_qs << 2;
        }
    }
    void failedStatementLeavesNoRowOfItsFile() {
        QFETCH(QString, level);
        QFETCH(QString, table);
        QFETCH(QString, check);
        QFETCH(int, what);
        ConnectionSettings settings = db_->settings();
        settings.dataSource += u";Protocol=7.4-"_qs + level;
        dm_.reset();
        dm_ = std::make_unique<Tdm>(settings);
        GeneratedIpra failing = FullIpra(2);
        const QString refused = u"ОТКАЗ"_qs;
        (what == 0   ? failing.number
         : what == 1 ? failing.regAddress->house
                     : failing.representative->authorityDoc.number) = refused;
        const QString before = file(u"1.xml"_qs, generated(1));
        const QString bad = file(u"2.xml"_qs, IpraDocument(failing));
        const QString after = file(u"3.xml"_qs, generated(3));

        RecordingReport alone;
        ImportFiles({before}, alone, {});
        const auto countsBefore = tableCounts(*db_);
        clearImportTables(*db_);

        db_->exec(u"alter table %1 add constraint t_refuse check (%2 <> '%3')"_qs.arg(table, check,
                                                                                      refused));
        RecordingReport report;
        try {
            importList({before, bad, after}, report);
            QFAIL("the run went on");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(u"t_refuse"_qs), qPrintable(e.text()));
            QVERIFY(e.text().endsWith(u"\nФайл: "_qs + bad));
        }
        db_->exec(u"alter table %1 drop constraint t_refuse"_qs.arg(table));
        QCOMPARE(tableCounts(*db_), countsBefore);
        QCOMPARE(rows(*db_, u"select seq from k_import_file"_qs), QStringList{u"1"_qs});
        QCOMPARE(report.lines.size(), 3);
        QVERIFY(report.lines[1].startsWith(u"Файл %1 - загрузка прервана: "_qs.arg(bad)));
        // The failed file has no ledger row: it counts as not come to, as the one after it.
        QCOMPARE(report.lines[2], FileCountsLine(1, 0, 0, 2));
        QCOMPARE(db_->scalar(u"select count(*) from pg_stat_activity where datname = "
                             "current_database() and state like 'idle in transaction%'"_qs)
                     .toInt(),
                 0);

        RecordingReport again;
        QCOMPARE(importList({bad, after}, again).added, 2);
        QCOMPARE(db_->count(u"prg"_qs), 3);
        QCOMPARE(db_->count(u"k_person"_qs), 6);
    }

    // The network fails during the second file's commit: the COMMIT of its transaction, or
    // the one request that stores it and commits on its own. The run opens the connection
    // again and looks at the file's ledger row to tell whether the file went in; either way
    // the run ends there, and the log says the truth.
    void commitWhoseAnswerIsLostIsLookedUp_data() {
        QTest::addColumn<bool>("statements");
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("verdict");
        // The tests' store statement by statement, in the file's transaction, beside the
        // program's one request: the lost COMMIT of a transaction is looked up alike.
        for (const bool statements : {false, true}) {
            const char* way = statements ? "statements" : "one request";
            QTest::addRow("%s: committed, answer lost", way)
                << statements << int(CuttingProxy::Cut::AfterCommitAnswered) << true
                << u"после повторного соединения файл найден в базе: он загружен"_qs;
            QTest::addRow("%s: commit never arrived", way)
                << statements << int(CuttingProxy::Cut::BeforeCommit) << false
                << u"после повторного соединения файла в базе нет: он не загружен"_qs;
        }
    }
    void commitWhoseAnswerIsLostIsLookedUp() {
        QFETCH(bool, statements);
        QFETCH(int, cut);
        QFETCH(bool, stored);
        QFETCH(QString, verdict);
        CuttingProxy proxy(db_->settings().dataSource);
        connectThrough(proxy);
        const QStringList files = threeFiles();
        ImportSettings settingsOfRun;
        if (statements)
            StoreFilesByStatements(settingsOfRun);
        if (!statements)
            proxy.cutAt(FullIpra(2).id.toLatin1(), 1, CuttingProxy::Cut(cut));
        else
            proxy.cutAtCommit(2, CuttingProxy::Cut(cut));
        RecordingReport report;
        try {
            importList(files, report, settingsOfRun);
            QFAIL("the run went on past a lost connection");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(u"Соединение с базой данных потеряно"_qs),
                     qPrintable(e.text()));
            QVERIFY2(e.text().contains(verdict), qPrintable(e.text()));
            // A screen's hint has no place where nobody can repeat the action.
            QVERIFY2(!e.text().contains(u"Повторите действие"_qs), qPrintable(e.text()));
        }
        QVERIFY(proxy.hasCut());
        const int storedFiles = stored ? 2 : 1;
        QCOMPARE(report.lines.mid(report.lines.size() - 2),
                 (QStringList{
                     u"Файл %1 - соединение потеряно при фиксации; %2"_qs.arg(files[1], verdict),
                     FileCountsLine(storedFiles, 0, 0, stored ? 1 : 2)}));
        QCOMPARE(db_->count(u"prg"_qs), storedFiles);
        QCOMPARE(rows(*db_, u"select seq from k_import_file order by seq"_qs),
                 stored ? QStringList({u"1"_qs, u"2"_qs}) : QStringList({u"1"_qs}));
        // The run's row, written on the connection opened again, says how it ended.
        QCOMPARE(rows(*db_, u"select stored || ' ' || outcome from k_import_run"_qs),
                 QStringList{u"%1 прервана"_qs.arg(storedFiles)});
    }

    // The server is still coming back when the run asks whether the file went in: the run
    // asks again until it answers (within a bound), and the verdict is the true one.
    void commitInDoubtIsLookedUpOnceTheServerIsBack() {
        CuttingProxy proxy(db_->settings().dataSource);
        connectThrough(proxy);
        const QStringList files = threeFiles();
        ImportSettings oneRequest;  // the program's own store, one request a file
        proxy.cutAt(FullIpra(2).id.toLatin1(), 1, CuttingProxy::Cut::AfterCommitAnswered);
        // Refused from the cut on for two seconds, as by a server in its crash recovery.
        QThread* recovery = QThread::create([&proxy] {
            while (!proxy.hasCut())
                QThread::msleep(5);
            proxy.refuseNewConnections();
            QThread::msleep(2000);
            proxy.acceptNewConnections();
        });
        recovery->start();
        RecordingReport report;
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(DbError, importList(files, report, oneRequest));
        recovery->wait();
        delete recovery;
        QVERIFY2(clock.elapsed() >= 1500, "the check was not tried again");
        const QString verdict = u"после повторного соединения файл найден в базе: он загружен"_qs;
        QCOMPARE(report.lines.mid(report.lines.size() - 2),
                 (QStringList{
                     u"Файл %1 - соединение потеряно при фиксации; %2"_qs.arg(files[1], verdict),
                     FileCountsLine(2, 0, 0, 1)}));
        QCOMPARE(db_->count(u"prg"_qs), 2);
        QCOMPARE(rows(*db_, u"select stored || ' ' || outcome from k_import_run"_qs),
                 QStringList{u"2 прервана"_qs});
    }

    // Whatever ends a run early, its counts are those of its ledger: with files in flight
    // on several connections, a file that did not go in is not counted as refused.
    void countsOfAnEarlyEndAreTheLedgers() {
        QStringList files;
        for (int i = 1; i <= 24; ++i)
            files << file(u"%1.xml"_qs.arg(i), generated(40 + i));
        files.insert(12, file(u"bad.xml"_qs, fixtureData(u"ipra_bad_date.xml"_qs)));
        GeneratedIpra failing = FullIpra(70);
        failing.number = u"ОТКАЗ"_qs;
        files.insert(18, file(u"fails.xml"_qs, IpraDocument(failing)));
        db_->exec(u"alter table prg add constraint t_refuse check (prgnum <> 'ОТКАЗ')"_qs);
        ImportSettings fourJobs;
        fourJobs.jobs = 4;
        RecordingReport report;
        QVERIFY_THROWS_EXCEPTION(DbError, importList(files, report, fourJobs));
        db_->exec(u"alter table prg drop constraint t_refuse"_qs);
        const int stored = db_->scalar(
                                  u"select count(*) from k_import_file where outcome = "
                                  "'stored'"_qs)
                               .toInt();
        const int refused = db_->scalar(
                                   u"select count(*) from k_import_file where outcome = "
                                   "'refused'"_qs)
                                .toInt();
        QCOMPARE(db_->count(u"prg"_qs), stored);
        const QString counts = report.lines.filter(u"Файлов: загружено"_qs).value(0);
        QCOMPARE(counts, FileCountsLine(stored, 0, refused, int(files.size()) - stored - refused));
        QCOMPARE(rows(*db_,
                      u"select stored || ' ' || refused || ' ' || outcome from "
                      "k_import_run"_qs),
                 QStringList{u"%1 %2 прервана"_qs.arg(stored).arg(refused)});
    }

    // A run killed before it could close its row leaves it open; the next run, once it
    // holds the lock, marks it ended early at its last file, with the counts of its ledger.
    void runsLeftOpenAreClosedByTheNext() {
        db_->exec(
            u"insert into k_import_run(kind, client, started) values ('import', 'x@y', "
            "now() - interval '1 hour'), ('harvest', 'x@y', now() - interval '30 "
            "minutes')"_qs);
        const int killed = db_->scalar(u"select min(id) from k_import_run"_qs).toInt();
        db_->exec(
            u"insert into k_import_file(run_id, seq, path, outcome, at) values (%1, 1, "
            "'a.xml', 'stored', now() - interval '50 minutes'), (%1, 2, 'b.xml', "
            "'refused', now() - interval '40 minutes')"_qs.arg(killed));
        RecordingReport report;
        importList({file(u"1.xml"_qs, generated(1))}, report);
        QCOMPARE(rows(*db_,
                      u"select kind || ' ' || coalesce(stored::text, '-') || ' ' || "
                      "coalesce(refused::text, '-') || ' ' || coalesce(unchanged::text, "
                      "'-') || ' ' || outcome || ' ' || (finished is not null) from "
                      "k_import_run order by id"_qs),
                 (QStringList{u"import 1 1 - прервана true"_qs, u"harvest 0 0 - прервана true"_qs,
                              u"import 1 0 0 завершена true"_qs}));
        QCOMPARE(db_->scalar(u"select finished = (select max(at) from k_import_file where "
                             "run_id = %1) from k_import_run where id = %1"_qs.arg(killed))
                     .toBool(),
                 true);
    }

    // A worker of a --jobs run that cannot connect ends the run with the reason, at the
    // first file it was given; the run is not taken for done.
    void workerThatCannotConnectEndsTheRun() {
        CuttingProxy proxy(db_->settings().dataSource);
        connectThrough(proxy);
        dm_->conPg.ensureOpen();
        proxy.refuseNewConnections();
        QStringList files;
        for (int i = 1; i <= 6; ++i)
            files << file(u"%1.xml"_qs.arg(i), generated(i));
        ImportSettings twoJobs;
        twoJobs.jobs = 2;
        RecordingReport report;
        QVERIFY_THROWS_EXCEPTION(DbError, importList(files, report, twoJobs));
        QCOMPARE(db_->count(u"prg"_qs), 0);
        QCOMPARE(rows(*db_, u"select outcome from k_import_run"_qs),
                 QStringList{RunEndedEarlyText()});
    }

    // A stop takes effect after a whole file. The request comes in the second breath, so files 1
    // and 2 are stored complete, with two persons each, and files 3 and 4 are not begun.
    void stopIsHonouredBetweenTwoFiles() {
        QStringList files;
        for (int i = 0; i < 4; ++i)
            files << file(u"%1.xml"_qs.arg(i), generated(20 + i));
        RecordingReport report;
        report.stopAfterBreaths = 2;  // asked while the window handles events after file 2
        const RunOutcome outcome = ImportFiles(files, report, {});
        QVERIFY(outcome.stopped);
        QCOMPARE(outcome.handled, 2);
        QCOMPARE(outcome.added, 2);
        // ImportFiles is called directly, so the start, count and total lines that
        // RunImportCommand adds are absent.
        QCOMPARE(report.lines,
                 QStringList{u"Обработка остановлена: обработано файлов - 2 из 4"_qs});
        QCOMPARE(db_->count(u"prg"_qs), 2);
        QCOMPARE(db_->count(u"k_person"_qs), 4);
        QCOMPARE(db_->count(u"k_ipra_mo"_qs), 2);
    }

    // The breath is where a window can handle events and a stop can be asked for, so there must be
    // one for each file. Progress counts finished files: 1 of 2, then 2 of 2.
    void breathesAfterEveryFile() {
        const QStringList files = {file(u"1.xml"_qs, generated(1)),
                                   file(u"2.xml"_qs, generated(2))};
        RecordingReport report;
        ImportFiles(files, report, {});
        QCOMPARE(report.breaths, 2);
        QCOMPARE(report.steps, (QList<RecordingReport::Progress>{{1, 2}, {2, 2}}));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// here, after the definition.
QTEST_GUILESS_MAIN(TestImportRun)
#include "test_import_run.moc"
