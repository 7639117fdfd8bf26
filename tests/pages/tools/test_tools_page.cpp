// The import page: its two commands as the user drives them, on a real database.
#include "app/main_window.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "import/run_texts.h"
#include "pages/tools/import_journal.h"
#include "pages/tools/tools_page.h"
#include "pages/ui_state.h"
#include "platform/dialogs.h"
#include "records/org.h"
#include "store/store_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

using namespace korvel;
using namespace korvel::test;

namespace {

// Takes the place of the main window's shell and drops the set-up and tear-down steps handed to
// it, so the page is driven on its own. Only closingTheWindowDuringARun() builds the real window.
class NoShell : public Shell {
  public:
    void addSetUp(SetUpStep, std::function<void()>) override {}
    void addTearDown(std::function<void()>) override {}
};

// An empty log gives one empty string here, not an empty list, so the test for an untouched log
// asks toPlainText().isEmpty() instead.
QStringList memoLines(const ToolsPage& page) {
    return page.Memo->toPlainText().split(u'\n');
}

// Paths are compared as text with what the log, the boxes and the journal show, so the expected
// ones need the platform's separators.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

const QString kFolderTitle = u"Выберите папку с файлами xml"_qs;

}  // namespace

// One database and one Tdm serve the whole class, while init() gives each test cleared import
// tables and a new folder. That is why the tests can compare absolute counts, such as three rows
// in prg after three files.
class TestToolsPage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is destroyed before the database it was set up with;
    // cleanupTestCase() keeps the same order.
    std::unique_ptr<Tdm> dm_;
    // Replaced in init(); the assignment destroys the previous QTemporaryDir, which removes its
    // folder and the files in it.
    std::unique_ptr<QTemporaryDir> dir_;
    NoShell shell_;

    // Returns the path in native form, ready to compare with the log. Files meant to lie outside
    // the chosen folder go through writeFile() directly.
    QString file(const QString& name, const QByteArray& data) {
        return native(writeFile(dir_->path(), name, data));
    }
    // The number is padded to three digits, so sorting by name keeps numeric order:
    // generatedFiles(3) gives 000.xml, 001.xml and 002.xml. The same number goes to FullIpra(),
    // which lets a test call FullIpra(i) again to learn the sender or id in file i.
    QStringList generatedFiles(int count, int from = 0) {
        QStringList files;
        for (int i = from; i < from + count; ++i)
            files << file(u"%1.xml"_qs.arg(i, 3, 10, QChar(u'0')), IpraDocument(FullIpra(i)));
        return files;
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    // Qt Test runs this before each test function, and again for each row of a data-driven one, so
    // the rows do not see each other's imports.
    void init() {
        clearImportTables(*db_);
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Closed here so that isOpen() after a command proves that this command opened the query
        // again.
        dm_->adoqDistrIpra.close();
        // The variable belongs to the process and the tests that set it do not unset it, so it
        // would otherwise reach the tests that follow.
        qunsetenv("KORVEL_SETTINGS");
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void idlePage() {
        ToolsPage page(shell_);
        QCOMPARE(page.objectName(), u"tsTools"_qs);
        QCOMPARE(page.bLoadXML->text(), u"Загрузить ИПРА в базу данных"_qs);
        QCOMPARE(page.bLoadRealNames->text(), u"Обновить список организаций из ИПРА"_qs);
        QVERIFY(page.bLoadXML->isEnabled());
        QVERIFY(page.bLoadRealNames->isEnabled());
        // The page is never shown here, so !isVisible() would hold for its children in any case;
        // isHidden() is true only for a widget that was hidden itself.
        QVERIFY(page.pbLoadProgress->isHidden());
        QVERIFY(!page.isRunning());
        QVERIFY(page.mayClose());
    }

    // «Журнал загрузок»: after a run its row leads the list, with its counts, and its files
    // are listed with the refused one and why; F5 reads the journal again.
    void journalListsTheRunsAndTheirFiles() {
        const QString good = file(u"1.xml"_qs, IpraDocument(FullIpra(1)));
        const QString bad = file(u"2.xml"_qs, fixtureData(u"ipra_bad_date.xml"_qs));
        // The script answers the dialogs in place of a user, so the answers must be queued before
        // the click that opens them.
        DialogScript script;
        script.chooseFolder(dir_->path());
        ToolsPage page(shell_);
        page.show();
        QCOMPARE(page.journal->title(), u"Журнал загрузок"_qs);
        QCOMPARE(page.journal->sgRuns->rowCount(), 0);
        // click() returns only when the run is over, although events are handled meanwhile, so the
        // results can be checked without waiting.
        page.bLoadXML->click();

        // item() returns null for a cell that was never set, so this relies on the journal putting
        // an item in each column, the empty reason of a loaded file included.
        const auto cells = [](const QTableWidget* t, int row) {
            QStringList texts;
            for (int c = 0; c < t->columnCount(); ++c)
                texts << t->item(row, c)->text();
            return texts;
        };
        QCOMPARE(page.journal->sgRuns->rowCount(), 1);
        // mid(2, 6) takes columns 2 to 7: the kind of run, four counts and the state. One file
        // loaded and one refused give 1, 0, 1, 0.
        QCOMPARE(
            cells(page.journal->sgRuns, 0).mid(2, 6),
            (QStringList{u"загрузка"_qs, u"1"_qs, u"0"_qs, u"1"_qs, u"0"_qs, u"завершена"_qs}));
        // the files in the run's order (the folder's), each with how it ended
        QMap<QString, QStringList> files;
        for (int row = 0; row < page.journal->sgRunFiles->rowCount(); ++row) {
            const QStringList c = cells(page.journal->sgRunFiles, row);
            QCOMPARE(c[0], QString::number(row + 1));
            files.insert(c[1], c.mid(2));
        }
        // QMap returns its keys sorted, so the expected list is in path order: 1.xml before 2.xml
        // in the same folder.
        QCOMPARE(files.keys(), (QStringList{good, bad}));
        QCOMPARE(files[good], (QStringList{u"загружен"_qs, QString()}));
        QCOMPARE(files[bad][0], u"отклонён"_qs);
        QVERIFY2(files[bad][1].startsWith(u"значение элемента DevelopDate не прочитано"_qs),
                 qPrintable(files[bad][1]));

        // Written straight to the table with only a kind and a client, so the row stands for a run
        // that never recorded its end.
        db_->exec(u"insert into k_import_run(kind, client) values ('harvest', 'cron@host')"_qs);
        QTest::keyClick(&page, Qt::Key_F5);
        QCOMPARE(page.journal->sgRuns->rowCount(), 2);
        // The newer run takes row 0 and pushes the imported one down to row 1.
        QCOMPARE(page.journal->sgRuns->item(0, 7)->text(), u"не завершена"_qs);
        // still on the run that was chosen
        QCOMPARE(page.journal->sgRuns->currentRow(), 1);
        QCOMPARE(page.journal->sgRunFiles->rowCount(), 2);
    }

    void importThreeFilesOneKnown() {
        const QStringList files = generatedFiles(3);
        {
            // The first run has its own block, so its script and page are gone before the second
            // pair is made. Two files carry the ending .keep while it works, which leaves it only
            // 002.xml and gives one row in prg.
            DialogScript script;
            script.chooseFolder(dir_->path());
            ToolsPage first(shell_);
            // one of them imported before
            QDir(dir_->path()).rename(u"000.xml"_qs, u"000.keep"_qs);
            QDir(dir_->path()).rename(u"001.xml"_qs, u"001.keep"_qs);
            first.bLoadXML->click();
            QDir(dir_->path()).rename(u"000.keep"_qs, u"000.xml"_qs);
            QDir(dir_->path()).rename(u"001.keep"_qs, u"001.xml"_qs);
            QCOMPARE(db_->count(u"prg"_qs), 1);
        }
        DialogScript script;
        script.chooseFolder(dir_->path());
        ToolsPage page(shell_);
        page.show();
        page.bLoadXML->click();

        QCOMPARE(script.texts(DialogScript::Kind::Folder), QStringList{kFolderTitle});
        // The folder chooser is the only dialog: passing over a known file raises no box.
        QCOMPARE(script.shown().size(), 1);
        const QStringList lines = memoLines(page);
        // The heading, one line for each of the three files, the counts and the total make six.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.first(), u"Загрузка данных в БД..."_qs);
        QCOMPARE(lines[4], FileCountsLine(2, 1, 0, 0));  // the known file is passed over
        QStringList found = lines.mid(1, 3);
        // Sorted before comparing, so the test does not depend on the order in which the files
        // were taken.
        found.sort();
        QCOMPARE(found, files);
        QCOMPARE(lines.last(), u"Загружено новых записей - 2"_qs);
        // This label counts the files handled, the known one included, while the last log line
        // counts new records only: 3 against 2.
        QCOMPARE(page.stpnLoadCount->text(), u"Обработано записей - 3"_qs);
        QVERIFY(page.bLoadXML->isEnabled());
        QVERIFY(page.pbLoadProgress->isHidden());
        QVERIFY(dm_->adoqDistrIpra.isOpen());  // re-read for the distribution page
        // One programme from the first run and two from this one, so the query holds more than
        // what the last run added.
        QCOMPARE(dm_->adoqDistrIpra.recordCount(), 3);
    }

    void cancelledChooserTouchesNothing() {
        generatedFiles(2);
        DialogScript script;
        script.cancelFolder();
        ToolsPage page(shell_);
        page.bLoadXML->click();
        // A cancelled chooser still leaves the opening and closing lines in the log, as a run over
        // no files with all counts at zero.
        QCOMPARE(memoLines(page),
                 (QStringList{u"Загрузка данных в БД..."_qs, FileCountsLine(0, 0, 0, 0),
                              u"Загружено новых записей - 0"_qs}));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(db_->count(u"prg"_qs), 0);
        QVERIFY(page.bLoadXML->isEnabled());
        QCOMPARE(page.stpnLoadCount->text(), QString());
        // init() closed the query, so it was opened again even though nothing was imported.
        QVERIFY(dm_->adoqDistrIpra.isOpen());
    }

    void folderWithoutXmlFilesIsSaidSo() {
        // Near misses for the *.xml filter: two names that only contain .xml, and below a real
        // .xml file in a subfolder, which shows that the search does not descend.
        file(u"a.xml~"_qs, IpraDocument(FullIpra(1)));
        file(u"b.xml.bak"_qs, IpraDocument(FullIpra(2)));
        QVERIFY(QDir(dir_->path()).mkdir(u"old"_qs));
        writeFile(dir_->path() + u"/old"_qs, u"c.xml"_qs, IpraDocument(FullIpra(3)));
        DialogScript script;
        script.chooseFolder(dir_->path());
        ToolsPage page(shell_);
        page.bLoadXML->click();
        QCOMPARE(script.texts(DialogScript::Kind::Information),
                 QStringList{u"Не найдены файлы *.xml! Выберите другую папку."_qs});
        QCOMPARE(memoLines(page).last(), u"Загружено новых записей - 0"_qs);
        QCOMPARE(db_->count(u"prg"_qs), 0);
    }

    void unparsableFileGetsAPlainBoxNamingIt() {
        const QString broken = file(u"1.xml"_qs, fixtureData(u"broken_not_well_formed.xml"_qs));
        file(u"2.xml"_qs, IpraDocument(FullIpra(2)));
        DialogScript script;
        script.chooseFolder(dir_->path());
        ToolsPage page(shell_);
        page.bLoadXML->click();
        const QStringList boxes = script.texts(DialogScript::Kind::Information);
        // Two files but one box: the readable file is imported without a message.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(u"Файл %1 пропущен: "_qs.arg(broken)), qPrintable(boxes[0]));
        // section() from 1 gives all the text after the first separator, and an empty string when
        // the separator is absent, so the next check also proves that the box has a reason line.
        // The log must repeat this same text.
        const QString reason = boxes[0].section(u"\nПричина: "_qs, 1);
        QVERIFY(!reason.isEmpty());
        QVERIFY(script.texts(DialogScript::Kind::Refusal).isEmpty());
        QVERIFY(memoLines(page).contains(u"Файл %1 не прочитан: %2"_qs.arg(broken, reason)));
        QCOMPARE(memoLines(page).last(), u"Загружено новых записей - 1"_qs);
        // The unread file counts as handled, so the label says 2 while one record is new.
        QCOMPARE(page.stpnLoadCount->text(), u"Обработано записей - 2"_qs);
    }

    // Three unreadable files: ticking the box of the first silences the others of that
    // run, not those of the next; the log names every one.
    void unreadFileBoxesCanBeSilencedForTheRun_data() {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("boxes");
        QTest::newRow("ticked") << true << 1;
        QTest::newRow("left") << false << 3;
    }
    void unreadFileBoxesCanBeSilencedForTheRun() {
        QFETCH(bool, tick);
        QFETCH(int, boxes);
        QStringList broken;
        for (int i = 1; i <= 3; ++i)
            broken << file(u"%1.xml"_qs.arg(i), fixtureData(u"broken_not_well_formed.xml"_qs));
        // A readable file after the broken ones shows that the run gets past them, whether or not
        // the boxes are silenced.
        file(u"4.xml"_qs, IpraDocument(FullIpra(4)));
        DialogScript script;
        script.chooseFolder(dir_->path());
        if (tick)
            script.tickCheckBox();
        ToolsPage page(shell_);
        page.bLoadXML->click();
        QStringList shown = script.texts(DialogScript::Kind::Information);
        QCOMPARE(shown.size(), boxes);
        // Checked for both rows of data: the tick affects the boxes, and each broken file still
        // has exactly one line in the log.
        for (const QString& path : broken)
            QCOMPARE(memoLines(page).filter(u"Файл %1 не прочитан: "_qs.arg(path)).size(), 1);
        QCOMPARE(memoLines(page).last(), u"Загружено новых записей - 1"_qs);

        // The next run shows its first box again.
        script.clear();
        // clear() has dropped the earlier texts and the tick, so the count below is that of the
        // second run alone. The page is the same object, which shows that it does not carry the
        // silence over.
        script.chooseFolder(dir_->path());
        page.bLoadXML->click();
        QCOMPARE(script.texts(DialogScript::Kind::Information).size(), 3);
    }

    // A value that does not convert refuses its file with a log line; the run goes on.
    void badValueRefusesItsFileAndTheRunGoesOn() {
        // The bad file stands between two good ones, so 3.xml is imported only if the run
        // continues after the refusal.
        file(u"1.xml"_qs, IpraDocument(FullIpra(1)));
        const QString bad = file(u"2.xml"_qs, fixtureData(u"ipra_bad_date.xml"_qs));
        file(u"3.xml"_qs, IpraDocument(FullIpra(3)));
        DialogScript script;
        script.chooseFolder(dir_->path());
        ToolsPage page(shell_);
        page.bLoadXML->click();
        QCOMPARE(script.shown().size(), 1);  // the folder chooser only
        QVERIFY(page.bLoadXML->isEnabled());
        QVERIFY(!page.isRunning());
        const QStringList lines = memoLines(page);
        QVERIFY(lines.contains(
            u"Файл %1 не загружен: значение элемента DevelopDate не прочитано: "
            "ожидается дата вида ГГГГ-ММ-ДД ('01.03.2017' is not a valid date)"_qs.arg(bad)));
        // The counts line comes just before the total; the refused file is the 1 in third place.
        QCOMPARE(lines.value(lines.size() - 2), FileCountsLine(2, 0, 1, 0));
        QCOMPARE(lines.last(), u"Загружено новых записей - 2"_qs);
        QCOMPARE(page.stpnLoadCount->text(), u"Обработано записей - 3"_qs);
        QCOMPARE(db_->count(u"prg"_qs), 2);
    }

    // Another run holding the database: the command says so and does not start.
    void anotherRunRefusesTheCommand() {
        generatedFiles(1);
        // An advisory lock can be taken again by the session that holds it, so the page is refused
        // only because it works through a different session from db_.
        db_->exec(u"select pg_advisory_lock(1802465910, 1)"_qs);  // as a run holds it
        DialogScript script;
        ToolsPage page(shell_);
        page.bLoadXML->click();
        page.bLoadRealNames->click();
        // Released before the checks, because a failed check leaves the function at once and the
        // lock would stay with the session for later tests.
        db_->exec(u"select pg_advisory_unlock(1802465910, 1)"_qs);
        const QStringList refusals = script.texts(DialogScript::Kind::Refusal);
        QCOMPARE(refusals.size(), 2);
        for (const QString& text : refusals)
            QVERIFY2(text.startsWith(u"Загрузка уже выполняется: пользователь "_qs),
                     qPrintable(text));
        // The lock is tried before the folder is asked for, so a refused user has not chosen one
        // in vain.
        QVERIFY(script.texts(DialogScript::Kind::Folder).isEmpty());
        QVERIFY(page.bLoadXML->isEnabled());
        QVERIFY(page.bLoadRealNames->isEnabled());
        QCOMPARE(db_->count(u"prg"_qs), 0);
    }

    // While a command runs the window handles its events, the bar shows how far it got, and
    // neither command can start again.
    void duringARun() {
        generatedFiles(3);
        DialogScript script;
        script.chooseFolder(dir_->path());
        script.chooseFolder(dir_->path());  // would be taken by a second command
        ToolsPage page(shell_);
        page.show();
        // A snapshot taken at each step of the bar. It is filled by position, so the order of the
        // fields must match the braces in the handler.
        struct Seen {
            int value;
            int maximum;
            bool visible, importEnabled, harvestEnabled, running;
        };
        QList<Seen> seen;
        // The handler runs inside the import, at the moment the bar moves, so it sees the page as
        // it is between files and can try to start a command from there.
        connect(page.pbLoadProgress, &QProgressBar::valueChanged, &page, [&](int value) {
            if (value == 0)
                return;  // the bar set up before the first file
            seen.append({value, page.pbLoadProgress->maximum(),
                         page.pbLoadProgress->isVisibleTo(&page), page.bLoadXML->isEnabled(),
                         page.bLoadRealNames->isEnabled(), page.isRunning()});
            page.bLoadRealNames->click();  // disabled: nothing happens
            page.bLoadRealNamesClick();    // and called anyway: refused while running
            page.bLoadXMLClick();
        });
        bool timerFired = false;
        // Queued before the click. As the click does not return until the run ends, the timer can
        // fire in time only if the run itself processes events.
        QTimer::singleShot(0, &page, [&] { timerFired = true; });
        page.bLoadXML->click();
        QVERIFY(timerFired);  // the window handled its events during the run
        QCOMPARE(seen.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(seen[i].value, i + 1);
            QCOMPARE(seen[i].maximum, 3);
            QVERIFY(seen[i].visible);
            QVERIFY(!seen[i].importEnabled);
            QVERIFY(!seen[i].harvestEnabled);
            QVERIFY(seen[i].running);
        }
        // The second queued folder was not asked for, so the direct calls ended before the
        // chooser.
        QCOMPARE(script.texts(DialogScript::Kind::Folder).size(), 1);
        QVERIFY(!page.Memo->toPlainText().contains(u"Обновление списка наименований..."_qs));
        QCOMPARE(db_->count(u"prg"_qs), 3);
    }

    // The chooser opens at the folder this login chose last, also after the program
    // started again; another login has its own; a cancelled chooser forgets nothing.
    void theChooserOpensWhereThisUserLastChose() {
        generatedFiles(1);
        QTemporaryDir other;
        const QString before = UiState::user();
        // Makes a new page for each call, so the starting folder cannot come from the page's own
        // memory. No answer means the chooser is cancelled; the result is the folder at which it
        // opened.
        auto run = [this](const QString& login, const std::optional<QString>& answer) {
            UiState::setUser(login);
            DialogScript script;
            if (answer)
                script.chooseFolder(*answer);
            else
                script.cancelFolder();
            ToolsPage page(shell_);
            page.bLoadXML->click();
            // Writes the settings out, so that the QSettings object below can read them from the
            // file.
            UiState::sync();
            return script.folderStarts();
        };
        QCOMPARE(run(u"anna"_qs, dir_->path()), QStringList{QString()});
        QCOMPARE(run(u"anna"_qs, std::nullopt), QStringList{dir_->path()});
        QCOMPARE(run(u"boris"_qs, other.path()), QStringList{QString()});
        QCOMPARE(run(u"boris"_qs, std::nullopt), QStringList{other.path()});
        // What the program finds when it starts again: the file on disk.
        QSettings saved(UiState::filePath(), QSettings::IniFormat);
        QStringList folders;
        for (const QString& key : saved.allKeys())
            if (key.endsWith(u"/folders/xml"_qs))
                folders << saved.value(key).toString();
        // Both lists are sorted because temporary folder names have no fixed order relative to the
        // keys.
        folders.sort();
        QStringList expected{dir_->path(), other.path()};
        expected.sort();
        QCOMPARE(folders, expected);
        QCOMPARE(run(u"anna"_qs, std::nullopt), QStringList{dir_->path()});
        // The login is shared by the whole process, so the earlier one is put back for the tests
        // that follow.
        UiState::setUser(before);
    }

    // «и обновить список организаций»: one choice of folder, the programmes imported and
    // their senders harvested in the same run; without the tick, no harvest.
    void theTickHarvestsTheSameFilesInTheSameRun_data() {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("not ticked") << false;
    }
    void theTickHarvestsTheSameFilesInTheSameRun() {
        QFETCH(bool, ticked);
        generatedFiles(3);
        // A set, because a sender found in several files is expected only once among the names.
        QSet<QString> senders;
        for (int i = 0; i < 3; ++i)
            senders.insert(FullIpra(i).senderName);
        DialogScript script;
        script.chooseFolder(dir_->path());
        ToolsPage page(shell_);
        QCOMPARE(page.chbLoadNames->text(), u"и обновить список организаций"_qs);
        QVERIFY(!page.chbLoadNames->isChecked());
        page.chbLoadNames->setChecked(ticked);
        page.bLoadXML->click();
        QCOMPARE(script.texts(DialogScript::Kind::Folder), QStringList{kFolderTitle});
        // The one queued folder was used, so import and harvest shared a single choice.
        QCOMPARE(script.pendingAnswers(), 0);
        QCOMPARE(db_->count(u"prg"_qs), 3);
        QCOMPARE(db_->count(u"k_mo_names"_qs), ticked ? int(senders.size()) : 0);
        const QStringList lines = memoLines(page);
        QCOMPARE(lines.first(), u"Загрузка данных в БД..."_qs);
        QCOMPARE(lines.contains(u"Обновление списка наименований..."_qs), ticked);
        // The harvest's total is the last line, so the harvest follows the import in the log.
        if (ticked)
            QCOMPARE(lines.last(), u"Загружено новых наименований - %1"_qs.arg(senders.size()));
        QVERIFY(page.bLoadXML->isEnabled() && page.chbLoadNames->isEnabled());
    }

    void harvestAndOverridesFromTheSettingsFile() {
        QStringList files = generatedFiles(4);
        const GeneratedIpra overridden = FullIpra(0);
        // Written beside the chosen folder, not in it. The value is quoted in the file to keep its
        // two leading spaces, and its inner quotes are escaped.
        const QString settings = writeFile(
            dir_->path() + u"/.."_qs, u"tools_page_settings.ini"_qs,
            "[sender_overrides]\n" + overridden.id.toUtf8() + "=\"  ОБУЗ \\\"Замена\\\"\"\n");
        qputenv("KORVEL_SETTINGS", settings.toUtf8());
        DialogScript script;
        // One answer for the harvest and one for the import, as each command opens its own
        // chooser.
        script.chooseFolder(dir_->path());
        script.chooseFolder(dir_->path());
        ToolsPage page(shell_);
        page.bLoadRealNames->click();
        const QStringList lines = memoLines(page);
        QCOMPARE(lines.first(), u"Обновление списка наименований..."_qs);
        QSet<QString> senders;
        for (int i = 0; i < 4; ++i)
            senders.insert(FullIpra(i).senderName);
        QCOMPARE(lines.last(), u"Загружено новых наименований - %1"_qs.arg(senders.size()));
        QCOMPARE(page.stpnLoadCount->text(), u"Обработано записей - 4"_qs);
        QVERIFY(page.bLoadRealNames->isEnabled());
        // the harvest takes the name the file gives
        QCOMPARE(db_->count(u"k_mo_names where rname = '%1'"_qs.arg(
                     QString(overridden.senderName).replace(u"'"_qs, u"''"_qs))),
                 1);
        QCOMPARE(db_->count(u"k_mo_names where rname like '%Замена%'"_qs), 0);

        page.bLoadXML->click();
        // The import, unlike the harvest, stores the overriding name, with both leading spaces
        // kept.
        QCOMPARE(rows(*db_,
                      u"select send_mo from k_ipra_mo join prg on prg.id=prgid where "
                      "mseid='%1'"_qs.arg(overridden.id)),
                 QStringList{u"  ОБУЗ \"Замена\""_qs});
        QFile::remove(settings);
    }

    void faultyOverrideTableStopsTheImportBeforeItStarts() {
        generatedFiles(1);
        // The value has leading spaces but no quotes, which is the fault the command must report.
        const QString settings =
            writeFile(dir_->path() + u"/.."_qs, u"tools_page_bad.ini"_qs,
                      "[sender_overrides]\n3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25=  без кавычек\n");
        qputenv("KORVEL_SETTINGS", settings.toUtf8());
        DialogScript script;
        script.chooseFolder(dir_->path());
        ToolsPage page(shell_);
        page.bLoadXML->click();
        QCOMPARE(script.texts(DialogScript::Kind::Refusal).size(), 1);
        QVERIFY(script.texts(DialogScript::Kind::Folder).isEmpty());
        // Even the heading is absent, whereas a cancelled chooser leaves three lines: the
        // overrides are checked before the run begins.
        QVERIFY(page.Memo->toPlainText().isEmpty());
        QVERIFY(page.bLoadXML->isEnabled());
        QCOMPARE(db_->count(u"prg"_qs), 0);
        QFile::remove(settings);
    }

    // Closing the main window during a run asks; on Yes the run ends after the file in hand
    // and the window closes, on No the run goes on.
    void closingTheWindowDuringARun_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void closingTheWindowDuringARun() {
        QFETCH(bool, stop);
        generatedFiles(4);
        auto org = std::make_unique<TOrg>();
        org->id = 1;
        org->lvl = 10;
        curOrg = std::move(org);
        DialogScript script;
        script.chooseFolder(dir_->path());
        stop ? script.answerYes() : script.answerNo();
        TfMain w;
        w.show();
        QVERIFY(w.isVisible());
        // The first file moves the bar to 1. The zero timer puts close() into the event queue, so
        // it runs when the import next handles events and not inside this signal.
        connect(w.tsTools->pbLoadProgress, &QProgressBar::valueChanged, &w, [&](int value) {
            if (value == 1)
                QTimer::singleShot(0, &w, [&] { w.close(); });  // the user, between two files
        });
        w.tsTools->bLoadXML->click();
        QCOMPARE(script.texts(DialogScript::Kind::Question),
                 QStringList{u"Идёт обработка файлов. Остановить её после текущего файла и "
                             "закрыть программу?"_qs});
        // Delivers whatever is still queued when click() returns, before the window's state is
        // checked.
        QCoreApplication::processEvents();
        // On Yes only the file in hand is finished, so 1 of 4 is stored; on No all 4 are.
        QCOMPARE(db_->count(u"prg"_qs), stop ? 1 : 4);
        QCOMPARE(db_->count(u"k_ipra_mo"_qs), stop ? 1 : 4);
        const QString memo = w.tsTools->Memo->toPlainText();
        QCOMPARE(memo.contains(u"Обработка остановлена: обработано файлов - 1 из 4"_qs), stop);
        QCOMPARE(w.isVisible(), !stop);
        QVERIFY(!w.tsTools->isRunning());
        if (!stop)
            QVERIFY(w.close());  // idle again: closes without a question
        // Still one question after the idle close above, so that close did not ask.
        QCOMPARE(script.texts(DialogScript::Kind::Question).size(), 1);
    }
};

// Supplies main() with the QApplication the widgets need. The class is declared in a .cpp file, so
// its moc output has to be included after it.
QTEST_MAIN(TestToolsPage)
#include "test_tools_page.moc"
