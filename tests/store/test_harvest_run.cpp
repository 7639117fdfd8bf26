// The sender-name harvest against a real database.
#include "data/dm.h"
#include "data/errors.h"
#include "harness/test_database.h"
#include "import/collect_xml_files.h"
#include "import/harvest_run.h"
#include "import/run_texts.h"
#include "store/store_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

QByteArray fromSender(int index, const QString& sender) {
    GeneratedIpra ipra = GenerateIpra(index);
    ipra.senderName = sender;
    return IpraDocument(ipra);
}

// Hands the command a ready list in place of a folder search, so the files are handled in a known
// order and the log holds no lines for found paths.
RunOutcome harvestList(const QStringList& files, RecordingReport& report) {
    return RunHarvestCommand(report, [&] { return std::optional<QStringList>(files); });
}

}  // namespace

class TestHarvestRun : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Built from the settings of db_, so it is created after it and released before it.
    std::unique_ptr<Tdm> dm_;
    // Replaced before each test; the previous folder is deleted with its files when its
    // QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> dir_;

    QString file(const QString& name, const QByteArray& data) {
        return QDir::toNativeSeparators(writeFile(dir_->path(), name, data));
    }
    // Writes files 0.xml, 1.xml and so on, going round the senders in turn. With ten files and
    // three senders, the first sender is in files 0, 3, 6 and 9, the second in 1, 4 and 7, the
    // third in 2, 5 and 8.
    QStringList senderFiles(int count, const QStringList& senders) {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << file(u"%1.xml"_qs.arg(i), fromSender(i, senders[i % senders.size()]));
        return files;
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    // The database is shared by all tests of the class, so each one starts from empty tables and
    // its counts need no allowance for earlier rows.
    void init() {
        clearImportTables(*db_);
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void tenFilesThreeSendersOneKnown() {
        const QStringList senders = {u"ОБУЗ \"Первая больница\""_qs, u"ОБУЗ \"Вторая\""_qs,
                                     u"ОБУЗ \"Третья\", филиал"_qs};
        // This sender is already known and matched. The run must neither count it as new nor
        // change its tid and tname.
        db_->exec(
            u"insert into k_mo_names(rname, tid, tname) values ('ОБУЗ \"Вторая\"', 0, "
            "'ОБУЗ \"Вторая\"')"_qs);
        const QStringList files = senderFiles(10, senders);
        RecordingReport report;
        // Takes the list from a real folder search with the same report, which is why the found
        // paths appear in this run's log.
        const RunOutcome outcome = RunHarvestCommand(
            report, [&] { return std::optional<FileList>(XmlFileList(dir_->path(), report)); });
        QCOMPARE(outcome.added, 2);
        QCOMPARE(report.lines.first(), u"Обновление списка наименований..."_qs);
        QCOMPARE(report.lines.last(), u"Загружено новых наименований - 2"_qs);
        // One opening line, ten paths, the file counts and the closing total make 13, so the
        // counts are at index 11.
        QCOMPARE(report.lines.size(), 13);  // the ten paths between
        QCOMPARE(report.lines[11], FileCountsLine(10, 0, 0, 0));
        QCOMPARE(report.steps.last(), (RecordingReport::Progress{10, 10}));
        // concat_ws leaves out nulls, so the query asks "is null" and gets t or f for each column.
        // The known sender keeps both values (f|f), while the two new ones have only their rname
        // (t|t).
        QCOMPARE(rows(*db_,
                      u"select concat_ws('|', rname, tid is null, tname is null) from "
                      "k_mo_names order by rname"_qs),
                 (QStringList{u"ОБУЗ \"Вторая\"|f|f"_qs, u"ОБУЗ \"Первая больница\"|t|t"_qs,
                              u"ОБУЗ \"Третья\", филиал|t|t"_qs}));
        QCOMPARE(db_->count(u"prg"_qs), 0);  // nothing else is written

        // A second run over the same files finds every sender stored and adds nothing.
        RecordingReport second;
        QCOMPARE(harvestList(files, second).added, 0);
        QCOMPARE(second.lines.last(), u"Загружено новых наименований - 0"_qs);
        QCOMPARE(db_->count(u"k_mo_names"_qs), 3);
    }

    // A trailing space or a difference in case makes a separate name. Of the four files only the
    // last repeats an earlier sender, so three names are added.
    void namesAreComparedExactly() {
        const QStringList files = senderFiles(4, {u"ОБУЗ Больница"_qs, u"ОБУЗ Больница "_qs,
                                                  u"обуз больница"_qs, u"ОБУЗ Больница"_qs});
        RecordingReport report;
        QCOMPARE(harvestList(files, report).added, 3);
        QCOMPARE(db_->count(u"k_mo_names"_qs), 3);
    }

    void statusComesBeforeEachFileIsRead() {
        const QString broken = file(u"1.xml"_qs, fixtureData(u"broken_not_well_formed.xml"_qs));
        const QString noSender =
            file(u"2.xml"_qs, withoutElement(fromSender(2, u"x"_qs), "SenderMedOrgName"));
        const QString good = file(u"3.xml"_qs, fromSender(3, u"ОБУЗ \"Кинешемская ЦРБ\""_qs));
        RecordingReport report;
        QCOMPARE(harvestList({broken, noSender, good}, report).added, 1);
        QCOMPARE(report.messages.size(), 1);
        // The parser's own wording is not fixed here. It is cut out of the message, and the log
        // line must then carry the same reason.
        const QString reason = report.messages[0].section(u"\nПричина: "_qs, 1);
        QVERIFY(!reason.isEmpty());
        QCOMPARE(report.messages[0],
                 u"Файл %1 пропущен: его не удалось прочитать как документ XML. Проверьте, что "
                 "это файл ИПРА и что он не повреждён.\nПричина: %2"_qs.arg(broken, reason));
        // The order matters: each progress step comes before anything said about its file. The
        // broken file gives a log line and a message, while the one without a sender gives neither
        // and counts among the two files read.
        QCOMPARE(report.events,
                 (QStringList{u"log Обновление списка наименований..."_qs, u"progress 1/3"_qs,
                              u"log Файл %1 не прочитан: %2"_qs.arg(broken, reason),
                              u"message "_qs + report.messages[0], u"progress 2/3"_qs,
                              u"progress 3/3"_qs, u"log "_qs + FileCountsLine(2, 0, 1, 0),
                              u"log Загружено новых наименований - 1"_qs}));
    }

    void refusedFileIsLoggedAndPassedOver() {
        const QString wrongRoot = file(u"1.xml"_qs, fixtureData(u"broken_wrong_root.xml"_qs));
        const QString good = file(u"2.xml"_qs, fromSender(2, u"ОБУЗ \"Шуйская ЦРБ\""_qs));
        RecordingReport report;
        QCOMPARE(harvestList({wrongRoot, good}, report).added, 1);
        QCOMPARE(report.lines[1],
                 u"Файл %1 не прочитан: корневой элемент «IPRA», а не «tIPRA»"_qs.arg(wrongRoot));
        QVERIFY(report.messages.isEmpty());
    }

    void rejectedStatementEndsTheRun() {
        // Makes the database itself refuse the second sender, so the insert fails in the middle of
        // the run.
        db_->exec(u"alter table k_mo_names add constraint t_refuse check (rname <> 'ОТКАЗ')"_qs);
        const QStringList files = {file(u"1.xml"_qs, fromSender(1, u"ОБУЗ Первая"_qs)),
                                   file(u"2.xml"_qs, fromSender(2, u"ОТКАЗ"_qs)),
                                   file(u"3.xml"_qs, fromSender(3, u"ОБУЗ Третья"_qs))};
        RecordingReport report;
        try {
            harvestList(files, report);
            QFAIL("the run went on");
        } catch (const DbError& e) {
            QVERIFY(e.text().contains(u"t_refuse"_qs));
            // The error reaches the caller with the path of the file being handled added at its
            // end.
            QVERIFY(e.text().endsWith(u"\nФайл: "_qs + files[1]));
        }
        // Clearing the tables between tests removes rows but not constraints, so this one has to
        // be dropped here.
        db_->exec(u"alter table k_mo_names drop constraint t_refuse"_qs);
        // The name from file 1 stays stored although the run failed afterwards, and file 3 was
        // never reached.
        QCOMPARE(rows(*db_, u"select rname from k_mo_names"_qs), QStringList{u"ОБУЗ Первая"_qs});
        QVERIFY(report.lines.value(report.lines.size() - 2)
                    .startsWith(u"Файл %1 - обновление прервано: "_qs.arg(files[1])));
        QCOMPARE(report.lines.last(), FileCountsLine(1, 0, 1, 1));
        // The step for file 2 was announced before its insert failed, so progress ends at 2 of 3.
        QCOMPARE(report.steps.last(), (RecordingReport::Progress{2, 3}));
    }

    void stopIsHonouredBetweenTwoFiles() {
        const QStringList files = senderFiles(3, {u"А"_qs, u"Б"_qs, u"В"_qs});
        RecordingReport report;
        report.stopAfterBreaths = 1;  // asked while the window handles events before file 1
        // Called directly, without the command around it, so the log has no heading and no closing
        // total, only the line about the stop.
        const RunOutcome outcome = HarvestFiles(files, report);
        QVERIFY(outcome.stopped);
        // The request is already set when file 1 begins, yet that file is completed; the run ends
        // before file 2.
        QCOMPARE(outcome.handled, 1);
        QCOMPARE(rows(*db_, u"select rname from k_mo_names"_qs), QStringList{u"А"_qs});
        QCOMPARE(report.lines,
                 QStringList{u"Обработка остановлена: обработано файлов - 1 из 3"_qs});
    }

    void handlerLooksOnlyAtTheSenderKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("added");
        QTest::newRow("sender") << u"MedSectionSenderMedOrgName"_qs << 1;
        QTest::newRow("other key") << u"MedSectionPrognozResult"_qs << 0;
        // Begins with the real key, so a comparison by prefix would wrongly accept it.
        QTest::newRow("longer key") << u"MedSectionSenderMedOrgNameX"_qs << 0;
        QTest::newRow("lower case") << u"medsectionsendermedorgname"_qs << 0;
    }
    void handlerLooksOnlyAtTheSenderKey() {
        QFETCH(QString, key);
        QFETCH(int, added);
        int newNames = 0;
        // The handler raises the counter it is given, and the table is counted as well, so a name
        // counted but not stored would show.
        HarvestSenderName(key, u"ОБУЗ Проверка"_qs, newNames);
        QCOMPARE(newNames, added);
        QCOMPARE(db_->count(u"k_mo_names"_qs), added);
    }
};

QTEST_GUILESS_MAIN(TestHarvestRun)
#include "test_harvest_run.moc"
