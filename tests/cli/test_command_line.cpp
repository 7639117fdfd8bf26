// "korvel import FOLDER" and "korvel harvest FOLDER" run as a scheduler runs them: the
// program itself, its output and its exit status.
#include "harness/faked_clock.h"
#include "harness/test_database.h"
#include "import/run_texts.h"
#include "store/store_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif
#include <functional>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<QTemporaryDir> dir_;

    QString file(const QString& name, const QByteArray& data) {
        return QDir::toNativeSeparators(writeFile(dir_->path(), name, data));
    }

    // `locale` holds NAME=VALUE pairs that replace the locale variables of the environment.
    Run korvel(const QStringList& arguments, const QString& settingsFile = {},
               const QStringList& locale = {}) {
        const std::unique_ptr<QProcess> p = start(arguments, settingsFile, locale);
        return finish(*p);
    }

    static Run finish(QProcess& p) {
        // A program that has already ended by the time this waits is no failure; one that
        // could not be started, or still runs after two minutes, is.
        if (!p.waitForFinished(120000) && p.state() != QProcess::NotRunning)
            qFatal("korvel did not end");
        if (p.error() == QProcess::FailedToStart)
            qFatal("korvel did not start: %s", qPrintable(p.errorString()));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& settingsFile = {},
                                    const QStringList& locale = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!locale.isEmpty()) {
            for (const QString& name : env.keys())
                if (name == u"LANG"_qs || name == u"LANGUAGE"_qs || name.startsWith(u"LC_"_qs))
                    env.remove(name);
            for (const QString& pair : locale)
                env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        }
        env.insert(u"KORVEL_DSN"_qs, db_->settings().dataSource);
        // The commands sign in as a login of level 10 of the demo data.
        env.insert(u"KORVEL_LOGIN"_qs, u"ADMIN"_qs);
        env.insert(u"KORVEL_LOGIN_PASSWORD"_qs, u"DEMO10"_qs);
        env.insert(u"KORVEL_SETTINGS"_qs,
                   settingsFile.isEmpty() ? dir_->path() + u"/../none.ini"_qs : settingsFile);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(KORVEL_PROGRAM), arguments);
        return p;
    }

  private slots:
    void initTestCase() { db_ = std::make_unique<TestDatabase>(); }
    void init() {
        clearImportTables(*db_);
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }
    void cleanupTestCase() { db_.reset(); }

    void importWritesTheLogAndTheStatus() {
        const QString a = file(u"a.xml"_qs, IpraDocument(FullIpra(1)));
        const QString b = file(u"b.xml"_qs, IpraDocument(FullIpra(2)));
        const QString c = file(u"c.XML"_qs, IpraDocument(FullIpra(3)));
        file(u"d.xml.bak"_qs, IpraDocument(FullIpra(4)));
        const Run run = korvel({u"import"_qs, dir_->path()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.takeFirst(), u"Загрузка данных в БД..."_qs);
        QCOMPARE(lines.takeLast(), u"Обработано записей - 3"_qs);  // not a terminal: once
        QCOMPARE(lines.takeLast(), u"Загружено новых записей - 3"_qs);
        QCOMPARE(lines.takeLast(), FileCountsLine(3, 0, 0, 0));
        lines.sort();
        QCOMPARE(lines, (QStringList{a, b, c}));
        QCOMPARE(db_->count(u"prg"_qs), 3);

        const Run again = korvel({u"import"_qs, dir_->path()});
        QCOMPARE(again.exitCode, 0);
        QVERIFY(again.out.contains(u"\nЗагружено новых записей - 0\n"_qs));
        QCOMPARE(db_->count(u"prg"_qs), 3);
    }

    void harvestWritesItsLog() {
        file(u"a.xml"_qs, IpraDocument(FullIpra(1)));
        const Run run = korvel({u"harvest"_qs, dir_->path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.startsWith(u"Обновление списка наименований...\n"_qs));
        QVERIFY(run.out.endsWith(u"Загружено новых наименований - 1\nОбработано записей - 1\n"_qs));
        QCOMPARE(db_->count(u"k_mo_names"_qs), 1);
        QCOMPARE(db_->count(u"prg"_qs), 0);
    }

    // Files passed over do not end the run: their messages go to standard error, and the
    // exit status says that some were refused.
    void unreadableFilesAreToldOnStandardError() {
        const QString broken = file(u"1.xml"_qs, fixtureData(u"broken_not_well_formed.xml"_qs));
        file(u"2.xml"_qs, IpraDocument(FullIpra(2)));
        const Run run = korvel({u"import"_qs, dir_->path()});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.startsWith(u"Файл %1 пропущен: его не удалось прочитать как документ "
                                    "XML."_qs.arg(broken)),
                 qPrintable(run.err));
        // The parser's reason follows, in Russian too.
        const QString reason = run.err.section(u"\nПричина: "_qs, 1).trimmed();
        QVERIFY2(reason.contains(QRegularExpression(u"^[А-Яа-яЁё]"_qs)), qPrintable(reason));
        QVERIFY(run.out.contains(u"Файл %1 не прочитан: %2"_qs.arg(broken, reason)));
        QVERIFY(run.out.contains(u"Загружено новых записей - 1\n"_qs));
    }

    // The driver converts texts by the locale the environment names; whatever that is, a
    // Cyrillic record goes in whole.
    void importWhateverTheLocale_data() {
        QTest::addColumn<QStringList>("locale");
        QTest::newRow("not installed") << QStringList{u"LANG=xx_YY.UTF-8"_qs};
        QTest::newRow("Russian, maybe not installed") << QStringList{u"LANG=ru_RU.UTF-8"_qs};
        QTest::newRow("none") << QStringList{};
        QTest::newRow("C") << QStringList{u"LANG=C"_qs};
        QTest::newRow("LC_ALL C over a UTF-8 LANG")
            << QStringList{u"LANG=C.UTF-8"_qs, u"LC_ALL=C"_qs};
        QTest::newRow("LC_CTYPE not installed")
            << QStringList{u"LANG=C.UTF-8"_qs, u"LC_CTYPE=xx_YY.UTF-8"_qs};
        QTest::newRow("LC_ALL not installed") << QStringList{u"LC_ALL=xx_YY.UTF-8"_qs};
    }
    void importWhateverTheLocale() {
        QFETCH(QStringList, locale);
        const GeneratedIpra ipra = FullIpra(5);
        file(u"a.xml"_qs, IpraDocument(ipra));
        // An empty list would keep the environment as it is: clear it with a harmless name.
        const Run run = korvel({u"import"_qs, dir_->path()}, {},
                               locale.isEmpty() ? QStringList{u"LC_KORVEL_NONE=1"_qs} : locale);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.err, QString());
        QVERIFY(run.out.contains(u"Загружено новых записей - 1\n"_qs));
        QCOMPARE(rows(*db_, u"select lname || ' ' || fname from prg"_qs),
                 QStringList{ipra.lastName + u' ' + ipra.firstName});
    }

    // What a run left, by the programmes' own identifiers rather than the keys the database
    // handed out (those follow the order the files came in, which workers change).
    QStringList storedRows() {
        QStringList all;
        const QString below =
            u"select p.mseid || ' ' || (to_jsonb(t) - 'id' - 'prgid' - 'pid' - 'udt')::text "
            "from %1 t join %2 order by 1"_qs;
        all << rows(*db_, u"select (to_jsonb(p) - 'id' - 'udt')::text from prg p order by 1"_qs);
        for (const QString& table : {u"k_ipra_evnt"_qs, u"k_ipra_mo"_qs, u"k_person"_qs})
            all << table << rows(*db_, below.arg(table, u"prg p on p.id = t.prgid"_qs));
        for (const QString& table : {u"k_address"_qs, u"k_doc"_qs})
            all << table
                << rows(*db_, below.arg(table,
                                        u"k_person s on s.id = t.pid join prg p on p.id = "
                                        "s.prgid"_qs));
        all << rows(*db_,
                    u"select seq || ' ' || outcome || ' ' || path || ' ' || "
                    "coalesce(sha256, '') || ' ' || coalesce(reason, '') from "
                    "k_import_file order by seq"_qs);
        return all;
    }

    // Serial and parallel runs over one folder, where several files carry the same Id with
    // other values, and a few the very content of another: the same rows in every table,
    // the same log, the same status.
    void parallelRunLeavesTheRowsOfASerialOne() {
        for (int i = 0; i < 30; ++i) {
            GeneratedIpra ipra = FullIpra(i % 12);  // each Id two or three times
            ipra.lastName += QString(i / 12, u'Я');
            if (i >= 12)
                ipra.groups.pop_back();
            file(u"f%1.xml"_qs.arg(i, 2, 10, QChar(u'0')), IpraDocument(ipra));
            if (i % 10 == 3)  // the second one of the content is unchanged
                file(u"same%1.xml"_qs.arg(i), IpraDocument(ipra));
        }
        file(u"bad.xml"_qs, fixtureData(u"ipra_bad_date.xml"_qs));
        file(u"broken.xml"_qs, fixtureData(u"broken_not_well_formed.xml"_qs));
        const Run serial = korvel({u"import"_qs, u"--jobs"_qs, u"1"_qs, dir_->path()});
        QCOMPARE(serial.exitCode, 3);
        const QStringList serialRows = storedRows();
        QCOMPARE(db_->count(u"prg"_qs), 12);
        for (const char* jobs : {"8", "3"}) {
            clearImportTables(*db_);
            const Run parallel =
                korvel({u"import"_qs, u"--jobs"_qs, QString::fromLatin1(jobs), dir_->path()});
            QCOMPARE(parallel.exitCode, serial.exitCode);
            QCOMPARE(parallel.out, serial.out);
            QCOMPARE(parallel.err, serial.err);
            QCOMPARE(storedRows(), serialRows);
        }
    }

    // A file the run could not move stays in the folder and comes back next night: the
    // exit status says so, and the line gives the reason in Russian before the system's.
    void fileThatCannotBeMovedChangesTheStatus() {
        const QString done = dir_->path() + u"/done"_qs;
        QVERIFY(QDir().mkpath(done));
        // Its name is taken there, and the next free one would be past 255 bytes.
        const QString name = QString(251, u'a') + u".xml"_qs;
        writeFile(done, name, "kept");
        const QString path = file(name, IpraDocument(FullIpra(1)));
        const Run run = korvel({u"import"_qs, dir_->path(), u"--move-done"_qs, done});
        QCOMPARE(run.exitCode, 5);
        QVERIFY2(
            run.out.contains(u"Файл %1 не перемещён в папку %2: слишком длинное имя "
                             "(сообщение системы: "_qs.arg(path, QDir::toNativeSeparators(done))),
            qPrintable(run.out));
        QCOMPARE(db_->count(u"prg"_qs), 1);
        QVERIFY(QFile::exists(path));
    }

    // --dsn takes any ODBC connection string, not only a data source name.
    void dataSourceMayBeAConnectionString() {
        file(u"a.xml"_qs, IpraDocument(FullIpra(1)));
        const QString source = db_->settings().dataSource;  // DSN=…;SERVER=…;PORT=…;DATABASE=…
        const QString dsn = source.section(u';', 0, 0);
        const QString database = source.section(u';', 3, 3);
        QVERIFY(dsn.startsWith(u"DSN="_qs) && database.startsWith(u"DATABASE="_qs));
        const Run run = korvel({u"import"_qs, u"--dsn"_qs, dsn + u';' + database, dir_->path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QCOMPARE(db_->count(u"prg"_qs), 1);
    }

    // For a scheduler: each file goes to its folder once its outcome is committed, a name
    // taken there is never replaced, and a folder of the wrong kind is a usage error.
    void filesAreMovedOnceTheirOutcomeIsCommitted() {
        const QString done = dir_->path() + u"/done"_qs;
        const QString failed = dir_->path() + u"/failed"_qs;
        QVERIFY(QDir().mkpath(done) && QDir().mkpath(failed));
        writeFile(done, u"a.xml"_qs, "kept");
        const QByteArray good = IpraDocument(FullIpra(1));
        const QString a = file(u"a.xml"_qs, good);
        const QString bad = file(u"bad.xml"_qs, fixtureData(u"ipra_bad_date.xml"_qs));
        const QStringList moves = {u"--move-done"_qs, done, u"--move-failed"_qs, failed};
        const Run run = korvel(QStringList{u"import"_qs, dir_->path()} + moves);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.out.contains(u"Файл %1 перемещён в папку %2 под именем a-2.xml"_qs.arg(
                     a, QDir::toNativeSeparators(done))),
                 qPrintable(run.out));
        QFile kept(done + u"/a.xml"_qs);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QVERIFY(QFile::exists(done + u"/a-2.xml"_qs));
        QVERIFY(QFile::exists(failed + u"/bad.xml"_qs));
        QVERIFY(!QFile::exists(a) && !QFile::exists(bad));
        QCOMPARE(db_->count(u"prg"_qs), 1);

        // The same file again: unchanged, so done as well.
        file(u"a.xml"_qs, good);
        const Run again = korvel(QStringList{u"import"_qs, dir_->path()} + moves);
        QCOMPARE(again.exitCode, 0);
        QVERIFY(again.out.contains(FileCountsLine(0, 1, 0, 0)));
        QVERIFY(QFile::exists(done + u"/a-3.xml"_qs));

        QCOMPARE(korvel({u"import"_qs, dir_->path(), u"--move-done"_qs, dir_->path()}).exitCode, 2);
        QCOMPARE(
            korvel({u"import"_qs, dir_->path(), u"--move-failed"_qs, done + u"/none"_qs}).exitCode,
            2);
    }

    // A statement held up behind another session's lock ends the run once
    // import/statement_timeout_seconds have passed: a message, status 1, nothing half-stored.
    void statementHeldUpEndsTheRun() {
        if (ClockIsFaked())
            QSKIP("the server's statement timer does not fire on a clock faked ahead");
        const QString settings = writeFile(dir_->path() + u"/.."_qs, u"cli_timeout.ini"_qs,
                                           "[import]\nstatement_timeout_seconds=1\n");
        file(u"a.xml"_qs, IpraDocument(FullIpra(1)));
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QODBC"_qs, u"lock-holder"_qs);
        other.setDatabaseName(db_->settings().dataSource);
        other.setUserName(db_->settings().user);
        other.setPassword(db_->settings().password);
        QVERIFY(other.open());
        QVERIFY(other.transaction());
        QVERIFY(QSqlQuery(other).exec(u"lock table prg in exclusive mode"_qs));
        const Run run = korvel({u"import"_qs, u"--settings"_qs, settings, dir_->path()});
        QVERIFY(other.rollback());
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"lock-holder"_qs);
        QFile::remove(settings);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"Сервер базы данных не выполнил оператор за 1 с"_qs),
                 qPrintable(run.err));
        QVERIFY(run.out.contains(u" - загрузка прервана: Сервер базы данных не выполнил"_qs));
        QVERIFY(run.out.contains(FileCountsLine(0, 0, 0, 1)));  // no refused row: not come to
        QCOMPARE(db_->count(u"prg"_qs), 0);
    }

    // Every kind of file a scheduled run meets in a real folder: each bad one is logged and
    // refused, every good one is stored, and the run says so by its status; with one
    // worker as with several.
    void badFilesAreRefusedAndTheGoodOnesStored_data() {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("one worker") << u"1"_qs;
        QTest::newRow("four workers") << u"4"_qs;
    }
    void badFilesAreRefusedAndTheGoodOnesStored() {
        QFETCH(QString, jobs);
        const QString settings =
            writeFile(dir_->path() + u"/.."_qs, u"cli_limits.ini"_qs, "[import]\nmax_file_mb=3\n");
        // Good files, however they are named or written.
        QStringList good;
        for (int i = 1; i <= 3; ++i)
            good << file(u"good%1.xml"_qs.arg(i), IpraDocument(FullIpra(i)));
        good << file(u"upper.XML"_qs, IpraDocument(FullIpra(7)));
        good << file(u"mixed.Xml"_qs, IpraDocument(FullIpra(8)));
        // A surname broken by a comment and a processing instruction, one in CDATA.
        const auto surnameWrittenAs = [](int index,
                                         const std::function<QByteArray(QByteArray)>& as) {
            const GeneratedIpra g = FullIpra(index);
            QByteArray doc = IpraDocument(g);
            const QByteArray name = g.lastName.toUtf8();
            const qsizetype at = doc.indexOf(">" + name + "<", doc.indexOf("<Person>"));
            return doc.replace(at + 1, name.size(), as(name));
        };
        good << file(u"comment.xml"_qs, surnameWrittenAs(9, [](const QByteArray& n) {
                         return n.left(2) + "<!-- поправка -->" + n.mid(2, 2) + "<?pi x?>" +
                                n.mid(4);
                     }));
        good << file(u"cdata.xml"_qs, surnameWrittenAs(10, [](const QByteArray& n) {
                         return "<![CDATA[" + n + "]]>";
                     }));
#ifdef Q_OS_UNIX
        // A name written in windows-1251: listed, shown escaped, stored.
        const QByteArray cp1251 = "\xc8\xcf\xd0\xc0.xml";  // «ИПРА.xml»
        {
            const QByteArray native = QFile::encodeName(dir_->path()) + '/' + cp1251;
            FILE* f = std::fopen(native.constData(), "w");
            QVERIFY(f);
            const QByteArray data = IpraDocument(FullIpra(11));
            QCOMPARE(std::fwrite(data.constData(), 1, size_t(data.size()), f), size_t(data.size()));
            std::fclose(f);
        }
        const QString cp1251Shown =
            QDir::toNativeSeparators(dir_->path()) + u"/\\xc8\\xcf\\xd0\\xc0.xml"_qs;
#endif

        // Bad files, each with the line that refuses it.
        const QByteArray whole = IpraDocument(FullIpra(4));
        QByteArray integer = IpraDocument(FullIpra(5));
        integer.insert(integer.indexOf("<ct:Id>", integer.indexOf("<GroupType>")) + 7, "x");
        QByteArray oversized = IpraDocument(FullIpra(6));
        oversized.insert(oversized.indexOf("<tIPRA"),
                         "<!--" + QByteArray(3 * 1024 * 1024, 'x') + "-->\n");
        QByteArray attributes = "<tIPRA";
        for (int i = 0; i < 200000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"1\"";
        attributes += "/>";
        const auto withRegAddressType = [](int index, int type) {
            GeneratedIpra g = FullIpra(index);
            if (!g.regAddress)
                g.regAddress = g.livingAddress.value_or(GeneratedAddress{});
            g.regAddress->typeId = type;
            return IpraDocument(g);
        };
        GeneratedIpra longId = FullIpra(14);
        longId.id = FullIpra(1).id + u"-2"_qs;  // would be cut into the first file's Id
        QByteArray twoPersons = IpraDocument(FullIpra(15));
        {
            const qsizetype from = twoPersons.indexOf("<Person>");
            const qsizetype to = twoPersons.indexOf("</Person>") + 9;
            twoPersons.insert(to, twoPersons.mid(from, to - from));
        }
        QByteArray entity = IpraDocument(FullIpra(16));
        {
            const QByteArray sender = FullIpra(16).senderName.toUtf8();
            entity.replace(entity.indexOf(sender), sender.size(), "&mo;");
            entity.insert(entity.indexOf("<tIPRA"),
                          "<!DOCTYPE tIPRA [<!ENTITY mo SYSTEM \"file:///etc/hostname\">]>\n");
        }
        const QString huge = file(u"huge.xml"_qs, {});
        {
            QFile sparse(huge);  // 2 GiB that take no room on the disk
            QVERIFY(sparse.open(QIODevice::ReadWrite));
            QVERIFY(sparse.resize(qint64(2) << 30));
        }
        const QList<std::pair<QString, QString>> bad = {
            {file(u"truncated.xml"_qs, whole.left(whole.size() / 2)), u"не прочитан"_qs},
            {file(u"empty.xml"_qs, {}), u"не прочитан"_qs},
            {file(u"oversized.xml"_qs, oversized), u"не загружен: файл больше 3 МБ"_qs},
            {huge, u"не загружен: файл больше 3 МБ"_qs},
            {file(u"attributes.xml"_qs, attributes),
             u"не загружен: у элемента больше 1000 атрибутов"_qs},
            {file(u"date.xml"_qs, fixtureData(u"ipra_bad_date.xml"_qs)),
             u"не загружен: значение элемента DevelopDate не прочитано: ожидается дата вида "
             "ГГГГ-ММ-ДД ('01.03.2017' is not a valid date)"_qs},
            {file(u"integer.xml"_qs, integer),
             u"не загружен: значение элемента MedSectionEventGroupsGroupGroupTypect:Id не "
             "прочитано: ожидается целое число"_qs},
            {file(u"type258.xml"_qs, withRegAddressType(12, 258)),
             u"не загружен: значение элемента PersonRegAddressTypect:Id не принято: код типа "
             "адреса 258 вне пределов 0–255"_qs},
            {file(u"type-1.xml"_qs, withRegAddressType(13, -1)),
             u"не загружен: значение элемента PersonRegAddressTypect:Id не принято: код типа "
             "адреса -1 вне пределов 0–255"_qs},
            {file(u"longid.xml"_qs, IpraDocument(longId)),
             u"не загружен: значение элемента Id не принято: идентификатор длиннее 36 "
             "символов (38): «%1»"_qs.arg(longId.id)},
            {file(u"twopersons.xml"_qs, twoPersons),
             u"не загружен: второй элемент «PersonFIOct:LastName»: у ИПРА один владелец"_qs},
            {file(u"entity.xml"_qs, entity),
             u"не загружен: документ объявляет внешнюю сущность «mo», которая не "
             "раскрывается"_qs},
#ifdef Q_OS_UNIX
            {dir_->path() + u"/pipe.xml"_qs, u"не загружен: не обычный файл"_qs},
#endif
        };
#ifdef Q_OS_UNIX
        QCOMPARE(QProcess::execute(u"mkfifo"_qs, {bad.last().first}), 0);
#endif
        const Run run =
            korvel({u"import"_qs, u"--jobs"_qs, jobs, u"--settings"_qs, settings, dir_->path()});
        QFile::remove(settings);
        QCOMPARE(run.exitCode, 3);
        for (const auto& [path, why] : bad) {
            QVERIFY2(run.out.contains(u"Файл %1 %2"_qs.arg(path, why)), qPrintable(path));
        }
        int goodFiles = int(good.size());
#ifdef Q_OS_UNIX
        ++goodFiles;
        QVERIFY2(run.out.contains(cp1251Shown + u'\n'), qPrintable(run.out));
        QVERIFY(!run.out.contains(QChar::ReplacementCharacter));
#endif
        QVERIFY2(run.out.contains(FileCountsLine(goodFiles, 0, int(bad.size()), 0) + u'\n'),
                 qPrintable(run.out));
        QVERIFY(run.out.contains(u"\nЗагружено новых записей - %1\n"_qs.arg(goodFiles)));
        QStringList ids;
        for (int i : {1, 2, 3, 7, 8, 9, 10})
            ids << FullIpra(i).id;
#ifdef Q_OS_UNIX
        ids << FullIpra(11).id;
#endif
        ids.sort();
        QCOMPARE(rows(*db_, u"select mseid from prg order by mseid"_qs), ids);
        // Read whole, not as its last piece.
        for (int i : {9, 10})
            QCOMPARE(rows(*db_, u"select lname from prg where mseid = '%1'"_qs.arg(FullIpra(i).id)),
                     QStringList{FullIpra(i).lastName});
        // The ledger holds what the run counted, the 2 GiB file with its size.
        QCOMPARE(rows(*db_,
                      u"select outcome || '|' || count(*) from k_import_file group by "
                      "outcome order by outcome"_qs),
                 (QStringList{u"refused|%1"_qs.arg(bad.size()), u"stored|%1"_qs.arg(goodFiles)}));
        QCOMPARE(rows(*db_, u"select size from k_import_file where path like '%huge.xml'"_qs),
                 QStringList{u"2147483648"_qs});
#ifdef Q_OS_UNIX
        QCOMPARE(rows(*db_,
                      u"select path || '|' || encode(path_bytes, 'hex') from k_import_file "
                      "where path_bytes is not null"_qs),
                 QStringList{cp1251Shown + u'|' +
                             QString::fromLatin1(
                                 (QFile::encodeName(dir_->path()) + '/' + cp1251).toHex())});
#endif
    }

    // A file name cannot forge a line of the log nor send escape codes to a terminal.
    void forgedFileNamePrintsEscaped() {
#ifdef Q_OS_WIN
        QSKIP("Windows file names cannot hold control characters");
#endif
        const QString forged = u"a\nЗагружено новых записей - 999\x1b[31m.xml"_qs;
        const QString path = file(forged, IpraDocument(FullIpra(1)));
        const Run run = korvel({u"import"_qs, dir_->path()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(!run.out.contains(u"\nЗагружено новых записей - 999"_qs));
        QVERIFY(!run.out.contains(u'\x1b'));
        QVERIFY2(
            run.out.contains(dir_->path() + u"/a\\nЗагружено новых записей - 999\\e[31m.xml\n"_qs),
            qPrintable(run.out));
        QVERIFY(run.out.contains(u"\nЗагружено новых записей - 1\n"_qs));
        QCOMPARE(db_->count(u"prg"_qs), 1);
        Q_UNUSED(path);
    }

    // A name in windows-1251 is kept by its bytes: moved as itself, and a renamed file is
    // recorded under its new name, which differs from the old one in the ledger too.
    void nameThatIsNotUtf8IsMovedAndRecordedByItsBytes() {
#ifdef Q_OS_WIN
        QSKIP("Windows names are UTF-16");
#else
        const QString done = dir_->path() + u"/done"_qs;
        QVERIFY(QDir().mkpath(done));
        const QByteArray folder = QFile::encodeName(dir_->path());
        const QByteArray first = "\xc8\xcf\xd0\xc0 1.xml", second = "\xc8\xcf\xd0\xc0 2.xml";
        const QByteArray data = IpraDocument(FullIpra(1));
        const auto write = [&](const QByteArray& name) {
            FILE* f = std::fopen((folder + '/' + name).constData(), "w");
            QVERIFY(f);
            std::fwrite(data.constData(), 1, size_t(data.size()), f);
            std::fclose(f);
        };
        write(first);
        const Run run = korvel({u"import"_qs, dir_->path(), u"--move-done"_qs, done});
        QCOMPARE(run.exitCode, 0);
        struct stat info {};
        QCOMPARE(::stat((QFile::encodeName(done) + '/' + first).constData(), &info), 0);
        QVERIFY(::stat((folder + '/' + first).constData(), &info) != 0);

        // Renamed, then stored again.
        QCOMPARE(std::rename((QFile::encodeName(done) + '/' + first).constData(),
                             (folder + '/' + second).constData()),
                 0);
        const Run again = korvel({u"import"_qs, u"--force"_qs, dir_->path()});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.out.contains(u"\\xc8\\xcf\\xd0\\xc0 2.xml\n"_qs), qPrintable(again.out));
        QCOMPARE(rows(*db_, u"select encode(path_bytes, 'hex') from k_import_file order by id"_qs),
                 (QStringList{QString::fromLatin1((folder + '/' + first).toHex()),
                              QString::fromLatin1((folder + '/' + second).toHex())}));
        std::remove((folder + '/' + second).constData());
#endif
    }

    // The command line accepts only the program version the database names, as the login.
    void versionMismatchRefuses() {
        file(u"a.xml"_qs, IpraDocument(FullIpra(1)));
        db_->exec(u"update k_vars set val = '0.9.0.0' where name = 'AppVer'"_qs);
        const Run run = korvel({u"import"_qs, dir_->path()});
        db_->exec(u"update k_vars set val = '1.0.0.0' where name = 'AppVer'"_qs);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, u"Несовпадение версий. Необходимо обновление программы.\n"_qs);
        QVERIFY(!run.out.contains(u"Загрузка данных в БД..."_qs));
        QCOMPARE(db_->count(u"prg"_qs), 0);
    }

    // A run that finds another holding the database waits for it as long as asked, then says
    // who holds it and since when.
    void anotherRunIsWaitedForThenRefused() {
        file(u"a.xml"_qs, IpraDocument(FullIpra(1)));
        // A run into another database of the same server holds its own lock: it is not
        // the one named.
        TestDatabase other(TestDatabase::Content::Empty, u"other_run"_qs);
        other.exec(u"select pg_advisory_lock(1802465910, 1)"_qs);
        db_->exec(u"insert into k_import_run(kind, client) values ('import', 'cron@ipra-host')"_qs);
        db_->exec(u"select pg_advisory_lock(1802465910, 1)"_qs);  // as a run holds it
        QElapsedTimer clock;
        clock.start();
        const Run run = korvel({u"import"_qs, u"--wait"_qs, u"1"_qs, dir_->path()});
        const qint64 waited = clock.elapsed();
        const Run harvest = korvel({u"harvest"_qs, dir_->path()});
        db_->exec(u"select pg_advisory_unlock(1802465910, 1)"_qs);
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(waited >= 1000, qPrintable(QString::number(waited)));
        QVERIFY2(run.err.startsWith(u"Загрузка уже выполняется: пользователь "_qs),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(u"(cron@ipra-host)"_qs), qPrintable(run.err));
        QVERIFY(
            run.err.contains(QRegularExpression(u", с \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d"_qs)));
        QCOMPARE(harvest.exitCode, 4);
        QCOMPARE(db_->count(u"prg"_qs), 0);
        QCOMPARE(db_->count(u"k_mo_names"_qs), 0);
        QCOMPARE(korvel({u"import"_qs, dir_->path()}).exitCode, 0);  // free again
    }

    // Two runs started together over the same folder: one stores, the other waits for it or
    // is refused; neither ends on a duplicate key.
    void twoRunsStartedTogether_data() {
        QTest::addColumn<QString>("wait");
        QTest::newRow("no wait") << u"0"_qs;
        QTest::newRow("waiting") << u"120"_qs;
    }
    void twoRunsStartedTogether() {
        QFETCH(QString, wait);
        for (int i = 0; i < 60; ++i)
            file(u"%1.xml"_qs.arg(i), IpraDocument(FullIpra(i)));
        const QStringList arguments{u"import"_qs, u"--wait"_qs, wait, dir_->path()};
        const auto first = start(arguments);
        const auto second = start(arguments);
        const Run a = finish(*first);
        const Run b = finish(*second);
        for (const Run& run : {a, b}) {
            QVERIFY2(run.exitCode == 0 || (wait == u"0"_qs && run.exitCode == 4),
                     qPrintable(run.err));
            QVERIFY(!run.err.contains(u"duplicate key"_qs));
            if (run.exitCode == 4)
                QVERIFY(run.err.startsWith(u"Загрузка уже выполняется: "_qs));
        }
        QVERIFY(a.exitCode == 0 || b.exitCode == 0);
        QCOMPARE(db_->count(u"prg"_qs), 60);
        QCOMPARE(db_->count(u"k_ipra_mo"_qs), 60);
    }

    void overridesComeFromTheSettingsFile() {
        const GeneratedIpra ipra = FullIpra(4);
        file(u"a.xml"_qs, IpraDocument(ipra));
        const QString settings =
            writeFile(dir_->path() + u"/.."_qs, u"cli_settings.ini"_qs,
                      "[sender_overrides]\n" + ipra.id.toUtf8() + "=\" МО по настройке\"\n");
        const Run run = korvel({u"import"_qs, u"--settings"_qs, settings, dir_->path()});
        QFile::remove(settings);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(rows(*db_, u"select send_mo from k_ipra_mo"_qs),
                 QStringList{u" МО по настройке"_qs});
    }

    // A settings file that others may read and that holds the password: the run warns on
    // standard error, names the file and the cure, and goes on.
    void aReadablePasswordIsWarnedOf() {
        const QString settings =
            writeFile(dir_->path() + u"/.."_qs, u"cli_password.ini"_qs,
                      "[connection]\npassword=" + db_->settings().password.toUtf8() + "\n");
        for (const bool open : {true, false}) {
            QFile::setPermissions(settings, open ? QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ReadGroup | QFile::ReadOther
                                                 : QFile::ReadOwner | QFile::WriteOwner);
            const Run run = korvel({u"harvest"_qs, dir_->path()}, settings);
            QCOMPARE(run.exitCode, 0);
            const bool warned = run.err.contains(u"chmod 600"_qs) &&
                                run.err.contains(QDir::toNativeSeparators(settings));
#ifdef Q_OS_WIN
            QVERIFY(!warned);
#else
            QCOMPARE(warned, open);
#endif
        }
        QFile::remove(settings);
    }

    void exitStatus_data() {
        QTest::addColumn<QStringList>("arguments");  // FOLDER stands for the test folder
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");  // what standard error holds
        QTest::newRow("empty folder") << QStringList{u"import"_qs, u"FOLDER"_qs} << 0
                                      << u"Не найдены файлы *.xml! Выберите другую папку."_qs;
        QTest::newRow("no folder") << QStringList{u"import"_qs} << 2 << u"Использование:"_qs;
        QTest::newRow("two folders")
            << QStringList{u"harvest"_qs, u"FOLDER"_qs, u"FOLDER"_qs} << 2 << u"Использование:"_qs;
        QTest::newRow("missing folder")
            << QStringList{u"import"_qs, u"FOLDER/none"_qs} << 2 << u"Папка не найдена"_qs;
        QTest::newRow("no such data source")
            << QStringList{u"harvest"_qs, u"--dsn"_qs, u"korvel-missing-dsn"_qs, u"FOLDER"_qs} << 1
            << u"Не удалось соединиться с базой данных через источник данных ODBC "
               "«korvel-missing-dsn»"_qs;
        QTest::newRow("option without its value")
            << QStringList{u"import"_qs, u"FOLDER"_qs, u"--user"_qs} << 2 << u"Использование:"_qs;
    }
    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, err);
        arguments.replaceInStrings(u"FOLDER"_qs, dir_->path());
        const Run run = korvel(arguments);
        QCOMPARE(run.exitCode, status);
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        QVERIFY(!run.err.trimmed().isEmpty());
        QCOMPARE(db_->count(u"prg"_qs), 0);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
