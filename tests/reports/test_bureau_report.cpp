// "korvel report bureau" as a scheduler runs it: one XML file per ready IPRA of the period,
// valid against the schema in docs/formats, one PDF per IPRA read back by pdftotext, and the
// period's XLSX register read back by openpyxl, each saying what the database holds; and
// what a run that cannot write leaves behind (nothing).
#include "harness/test_database.h"
#include "reports/report_fixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// The result of one program run. An exit code of -1 stands for a run that did not end normally, so
// a crash cannot pass for the statuses 1 and 2 that the tests expect.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Every element's text and attribute by its path under the root ("ipra/number",
// "groups/group/@type"), in document order.
using Values = QHash<QString, QStringList>;

// Keeps a stack of the open elements' names and files each text under the joined stack without the
// root. Inside the root, a group element with type="2" under groups gives the stack root, groups,
// group and so the key "groups/group/@type" with the value "2". An attribute of the root itself
// has no path before it and becomes "@date".
Values valuesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QXmlStreamReader x(&f);
    QStringList at;
    Values v;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            at << x.name().toString();
            const QString here = QStringList(at.mid(1)).join(u'/');
            for (const QXmlStreamAttribute& a : x.attributes())
                v[here + (here.isEmpty() ? u"@"_qs : u"/@"_qs) + a.name().toString()]
                    << a.value().toString();
            // operator[] creates the key with an empty list, so contains() can tell an element
            // without text from one that is absent.
            v[here];  // an empty element is there too
        } else if (x.isCharacters() && !x.isWhitespace()) {
            // Indentation between elements is skipped. Repeated elements share one list, so the
            // values of several groups follow one another there, and an empty element adds no
            // entry to it.
            v[QStringList(at.mid(1)).join(u'/')] << x.text().toString();
        } else if (x.isEndElement()) {
            at.removeLast();
        }
    }
    // atEnd() also turns true on a parse error, so a broken document ends the loop quietly and has
    // to be told apart here.
    if (x.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(x.errorString()));
    return v;
}

}  // namespace

// Runs the program as a child process against one seeded database and compares what it writes with
// what SQL returns from the same tables. The database is shared by all the tests, and Qt Test runs
// them in the order they are declared, which matters here: the long document adds sixty events to
// R-5, and the last test marks both ready IPRAs as sent, after which no run finds them again. A
// test that needs R-3 or R-5 ready belongs before that one.
class TestBureauReport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Each run that writes gets a subfolder of its own, because the tests compare a folder's whole
    // listing with the names they expect.
    QTemporaryDir dir_;

    // Settings reach the program through its environment. KORVEL_SETTINGS names a file that no
    // test here creates, and the login defaults to ADMIN; tests about access levels pass another.
    Run korvel(const QStringList& arguments, const QString& login = u"ADMIN"_qs,
               const QString& password = u"demo10"_qs) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"KORVEL_DSN"_qs, db_->settings().dataSource);
        env.insert(u"KORVEL_SETTINGS"_qs, dir_.filePath(u"none.ini"_qs));
        env.insert(u"KORVEL_LOGIN"_qs, login);
        env.insert(u"KORVEL_LOGIN_PASSWORD"_qs, password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVEL_PROGRAM),
                QStringList{u"report"_qs, u"bureau"_qs} + arguments);
        // False alone is not proof of a timeout, so the state is asked too: only a program still
        // running after two minutes ends the whole test run.
        if (!p.waitForFinished(120000) && p.state() != QProcess::NotRunning)
            qFatal("korvel did not end");
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The two dates are written in different notations on purpose of coverage: 01.01.2026 and
    // 2026-12-31 must both be understood, and together they span the fixture's period.
    static QStringList line(const QString& out, const QString& format = u"xml"_qs) {
        return {u"--from"_qs,   u"01.01.2026"_qs, u"--to"_qs,  u"2026-12-31"_qs,
                u"--format"_qs, format,           u"--out"_qs, out};
    }

    // What a program prints, failing the test when it fails.
    static QString output(const QString& program, const QStringList& arguments) {
        // qFatal ends the test program at once, also when the tool is not installed, since
        // waitForFinished is false after a failed start. Callers can therefore use the text
        // without checking.
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // A PDF's text with every run of blanks and line breaks made one blank: a value wrapped
    // over two lines reads as one.
    static QString pdfText(const QString& path) {
        // The dash sends the text to standard output, which output() returns.
        return output(u"pdftotext"_qs, {path, u"-"_qs}).simplified();
    }

    // A null date comes out as an empty string, because an invalid QDate formats to nothing; an
    // empty cell in the register compares equal to it.
    QString day(const QString& sql) { return db_->scalar(sql).toDate().toString(u"dd.MM.yyyy"_qs); }

    QString text(const QString& sql) { return db_->scalar(sql).toString(); }
    QString isoDate(const QString& sql) { return db_->scalar(sql).toDate().toString(Qt::ISODate); }
    // The query must select exactly two columns, the value and the key to sort by. Rows ('b', 2)
    // and ('a', 1) are joined to "a|b" and split into a, b. Nulls and empty values drop out, no
    // rows give an empty list, and a value must not contain the bar itself.
    QStringList column(const QString& sql) {
        return db_
            ->scalar(u"select coalesce(string_agg(x, '|' order by n), '') from ("_qs + sql +
                     u") q(x, n)"_qs)
            .toString()
            .split(u'|', Qt::SkipEmptyParts);
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded);
        // The rows inserted below name IPRAs by id, 3 for R-3 and 5 for R-5, so the fixture has to
        // be loaded before them.
        LoadReportFixture(*db_);
        // R-3 (groups 2 done, 99 not: the person did not apply) and R-5 are ready; R-2 has
        // a result for one of its two groups only, R-8 an outcome not yet accepted. R-5's
        // comment holds a control character, which XML cannot carry, and its group's
        // comment the characters XML reserves.
        db_->exec(
            u"insert into k_group_result (prgid, typeid, done, reason_id, dt, note, state) "
            "values (3, 2, true, null, date '2026-06-01', 'Курс пройден', 3), "
            "(3, 99, false, 1, date '2026-06-02', '', 3), (5, 2, true, null, date '2026-06-03', "
            "'Без замечаний <МО> & семьи', 3), (2, 2, true, null, date '2026-06-04', '', 3)"_qs);
        // The doubled backslash leaves \x01 for PostgreSQL, whose E'' string turns it into the
        // control character. The row of IPRA 8 is the one with state 2 instead of 3, which keeps
        // R-8 out of the expected files.
        db_->exec(
            u"insert into k_outcome (prgid, recover, compens, note, state) values "
            "(3, 'частичное', 'отсутствуют', 'Наблюдение продолжено', 3), "
            "(5, 'полное', 'полное', E'Итог\\x01', 3), (2, 'полное', 'полное', '', 3), "
            "(8, 'полное', 'полное', '', 2)"_qs);
        // The upsert gives the signer these values whether or not the seeded data already has the
        // two rows; the document and PDF tests compare with them literally.
        db_->exec(
            u"insert into k_vars (name, val) values ('BureauSignerName', 'Петров П. П.'), "
            "('BureauSignerPosition', 'Начальник отдела') on conflict (name) do update set "
            "val = excluded.val"_qs);
    }
    void cleanupTestCase() { db_.reset(); }

    void oneValidFilePerReadyIpra() {
        const QString out = dir_.filePath(u"all"_qs);
        const Run run = korvel(line(out));
        // The error text is compared before the status: QCOMPARE leaves the test at the first
        // mismatch, and the program's own message says more than a number.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"Сведения для бюро записаны: %1, файлов: 2\n"_qs.arg(
                              QDir::toNativeSeparators(out)));
        // A file name ends in the IPRA's number and its id, so R-3 with id 3 gives ИПРА_R-3_3.xml.
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"ИПРА_R-3_3.xml"_qs, u"ИПРА_R-5_5.xml"_qs}));
        for (const QString& name : QDir(out).entryList(QDir::Files)) {
#ifndef Q_OS_WIN
            // In Qt's permission flags 0x0077 covers the read, write and execute bits of group and
            // others. None may be set, as the files hold names, birth dates and SNILS numbers.
            QCOMPARE(QFile::permissions(QDir(out).filePath(name)) & 0x0077,
                     QFileDevice::Permissions());
#endif
            // xmllint ends with a status other than 0 when the file is malformed or breaks the
            // schema, and its standard error then says where.
            QProcess lint;
            lint.start(u"xmllint"_qs, {u"--noout"_qs, u"--schema"_qs, QStringLiteral(KORVEL_XSD),
                                       QDir(out).filePath(name)});
            QVERIFY(lint.waitForFinished());
            QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
        }
        // The database holds this comment with the control character at its end; the document must
        // keep the word and lose the character.
        QCOMPARE(valuesOf(QDir(out).filePath(u"ИПРА_R-5_5.xml"_qs)).value(u"outcome/comment"_qs),
                 QStringList{u"Итог"_qs});
    }

    void theDocumentSaysWhatTheDatabaseHolds() {
        const QString out = dir_.filePath(u"values"_qs);
        // The document is dated the day it is written: a run across midnight may give either.
        const QDate before = QDate::currentDate();
        QCOMPARE(korvel(line(out)).exitCode, 0);
        const QDate after = QDate::currentDate();
        const Values v = valuesOf(QDir(out).filePath(u"ИПРА_R-3_3.xml"_qs));
        // First value of a path, or an empty string when the path is absent, so a missing element
        // fails against any value the database does hold.
        const auto one = [&](const QString& path) { return v.value(path).value(0); };
        const QString dated = one(u"@date"_qs);
        QVERIFY2(dated == before.toString(Qt::ISODate) || dated == after.toString(Qt::ISODate),
                 qPrintable(dated));
        QCOMPARE(one(u"ipra/number"_qs), text(u"select prgnum from prg where id = 3"_qs));
        QCOMPARE(one(u"ipra/issued"_qs), isoDate(u"select prgdt from prg where id = 3"_qs));
        QCOMPARE(one(u"ipra/ends"_qs), isoDate(u"select enddt from k_ipra_mo where prgid = 3"_qs));
        QCOMPARE(one(u"ipra/protocol/number"_qs), text(u"select docnum from prg where id = 3"_qs));
        QCOMPARE(one(u"ipra/protocol/date"_qs), isoDate(u"select docdt from prg where id = 3"_qs));
        QCOMPARE(one(u"sender"_qs), text(u"select send_mo from k_ipra_mo where prgid = 3"_qs));
        QCOMPARE(one(u"person/lastName"_qs), text(u"select lname from prg where id = 3"_qs));
        QCOMPARE(one(u"person/middleName"_qs), text(u"select sname from prg where id = 3"_qs));
        QCOMPARE(one(u"person/birthDate"_qs), isoDate(u"select bdate from prg where id = 3"_qs));
        QCOMPARE(one(u"person/snils"_qs), text(u"select snils from prg where id = 3"_qs));
        QCOMPARE(one(u"organisation"_qs),
                 text(u"select x.name from k_ipra_mo m join rhb_exc x on x.id = m.resp_mo_id "
                      "where m.prgid = 3"_qs));
        // Both groups are expected, in ascending order of type.
        QCOMPARE(v.value(u"groups/group/@type"_qs), (QStringList{u"2"_qs, u"99"_qs}));
        // An event takes its name from the dictionary when dicid points to a row there, otherwise
        // its own. The expected list is ordered by event id over the whole IPRA, while valuesOf()
        // collects in document order, so the fixture's event ids have to rise in the order the
        // document lists them.
        QCOMPARE(
            v.value(u"groups/group/event/name"_qs),
            column(u"select coalesce(d.name, e.name), e.id from k_evdt e left join rhb_dic "
                   "d on d.id = e.dicid and e.dicid > 0 where e.prgid = 3 and e.state = 3"_qs));
        QCOMPARE(v.value(u"groups/group/event/date"_qs),
                 column(u"select to_char(dt, 'YYYY-MM-DD'), id from k_evdt where prgid = 3 and "
                        "state = 3"_qs));
        // Presence alone is asked here; valuesOf() enters the key even if the element carries no
        // text.
        QVERIFY(v.contains(u"groups/group/result/done"_qs));
        // Of R-3's two results only the one for group 99 has a reason_id, hence a single reason.
        QCOMPARE(v.value(u"groups/group/result/reason"_qs),
                 (QStringList{text(u"select name from k_result_reason where id = 1"_qs)}));
        QCOMPARE(v.value(u"groups/group/result/date"_qs),
                 column(u"select to_char(dt, 'YYYY-MM-DD'), typeid from k_group_result where "
                        "prgid = 3"_qs));
        // Group 99's comment is an empty string in the database. It adds no text to the list
        // whether the element is written empty or left out, so one comment remains for two groups.
        QCOMPARE(v.value(u"groups/group/result/comment"_qs), (QStringList{u"Курс пройден"_qs}));
        // Compared with k_ipra_mo, not with the k_outcome row that initTestCase inserted.
        QCOMPARE(one(u"outcome/recover"_qs),
                 text(u"select recover from k_ipra_mo where prgid = 3"_qs));
        // The tables hold the short word отсутствуют; the document has to spell out the full
        // phrase.
        QCOMPARE(one(u"outcome/compens"_qs), u"положительные результаты отсутствуют"_qs);
        QCOMPARE(one(u"outcome/comment"_qs),
                 text(u"select note from k_outcome where prgid = 3"_qs));
        QCOMPARE(one(u"signer/name"_qs), u"Петров П. П."_qs);
        QCOMPARE(one(u"signer/position"_qs), u"Начальник отдела"_qs);
    }

    // Searches the PDF's text for every expected value, then checks the order of the group results
    // separately, since a plain search would not notice a result printed under the wrong group.
    void pdfSaysWhatTheDatabaseHolds() {
        const QString out = dir_.filePath(u"pdf"_qs);
        const Run run = korvel(line(out, u"pdf"_qs));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"Сведения для бюро записаны: %1, файлов: 2\n"_qs.arg(
                              QDir::toNativeSeparators(out)));
        // Hidden entries are listed as well, so a temporary file left behind under a dot name
        // would fail the comparison.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{u"ИПРА_R-3_3.pdf"_qs, u"ИПРА_R-5_5.pdf"_qs}));
#ifndef Q_OS_WIN
        QCOMPARE(QFile::permissions(QDir(out).filePath(u"ИПРА_R-3_3.pdf"_qs)) & 0x0077,
                 QFileDevice::Permissions());
#endif
        const QString pdf = pdfText(QDir(out).filePath(u"ИПРА_R-3_3.pdf"_qs));
        // Added to the failure message, so that a missing value is shown together with all the
        // text that was read.
        const QString where = u"\n---\n"_qs + pdf;
        QStringList expected{
            u"Сведения о выполнении мероприятий, предусмотренных индивидуальной программой "
            "реабилитации или абилитации инвалида (ребёнка-инвалида), в сфере охраны здоровья"_qs,
            u"№ %1 от %2, срок до %3"_qs.arg(
                text(u"select prgnum from prg where id = 3"_qs),
                day(u"select prgdt from prg where id = 3"_qs),
                day(u"select enddt from k_ipra_mo where prgid = 3"_qs)),
            u"№ %1 от %2"_qs.arg(text(u"select docnum from prg where id = 3"_qs),
                                 day(u"select docdt from prg where id = 3"_qs)),
            text(u"select send_mo from k_ipra_mo where prgid = 3"_qs),
            text(u"select lname || ' ' || fname || ' ' || sname from prg where id = 3"_qs),
            day(u"select bdate from prg where id = 3"_qs),
            text(u"select snils from prg where id = 3"_qs),
            text(u"select x.name from k_ipra_mo m join rhb_exc x on x.id = m.resp_mo_id where "
                 "m.prgid = 3"_qs),
            u"1. Медицинская реабилитация, назначено с 15.03.2026 по 15.01.2027"_qs,
            u"2. Санаторно-курортное лечение"_qs,
            u"Курс пройден"_qs,
            text(u"select recover from k_ipra_mo where prgid = 3"_qs),
            u"положительные результаты отсутствуют"_qs,
            text(u"select note from k_outcome where prgid = 3"_qs),
            u"Начальник отдела"_qs,
            u"Петров П. П."_qs,
            u"ИПРА № R-3 · лист 1 из 1"_qs};
        // Every accepted event of the IPRA with its executor and date (each a cell of its
        // own, which may wrap), and none other.
        for (const QString& part :
             {u"coalesce(d.name, e.name)"_qs, u"coalesce(x.name, e.exname)"_qs,
              u"to_char(e.dt, 'DD.MM.YYYY')"_qs})
            expected += column(u"select "_qs + part +
                               u", e.id from k_evdt e left join rhb_dic d on d.id = e.dicid and "
                               "e.dicid > 0 left join rhb_exc x on x.id = e.exid and e.exid > 0 "
                               "where e.prgid = 3 and e.state = 3"_qs);
        // Guards the list itself: 17 fixed entries plus name, executor and date for two accepted
        // events make 23. column() drops empty values, so a blank name or executor in the fixture
        // would show here instead of shortening the check unnoticed.
        QCOMPARE(expected.size(), 17 + 3 * 2);
        for (const QString& value : expected)
            QVERIFY2(pdf.contains(value), qPrintable(value + where));
        QVERIFY2(!pdf.contains(u"01.05.2026"_qs), qPrintable(where));  // R-3's sent event
        // Each group's result beside its label, under the group's heading and in its order.
        const QString laid =
            output(u"pdftotext"_qs,
                   {u"-layout"_qs, QDir(out).filePath(u"ИПРА_R-3_3.pdf"_qs), u"-"_qs})
                .simplified();
        // Position of a group's result line, or -1 if it is not there. For type 2 it looks for
        // "Результат Выполнено Дата результата 01.06.2026"; for 99 the status is "Не выполнено: "
        // and the reason's name. This needs the -layout text, where a label and its value stay on
        // one line.
        const auto result = [&](int type) {
            return laid.indexOf(u"Результат %1 Дата результата %2"_qs.arg(
                type == 2 ? u"Выполнено"_qs
                          : u"Не выполнено: "_qs +
                                text(u"select name from k_result_reason where id = 1"_qs),
                day(u"select dt from k_group_result where prgid = 3 and typeid = "_qs +
                    QString::number(type))));
        };
        // The second group's heading divides the text: the result of group 2 must stand between
        // the two headings, that of group 99 after this one. A missing result is -1, which is
        // greater than neither a position nor another -1, so it fails too.
        const qsizetype spa = laid.indexOf(u"2. Санаторно-курортное лечение"_qs);
        QVERIFY2(result(2) > laid.indexOf(u"1. Медицинская реабилитация"_qs) && result(2) < spa &&
                     result(99) > spa,
                 qPrintable(laid));
        QVERIFY(pdfText(QDir(out).filePath(u"ИПРА_R-5_5.pdf"_qs)).contains(u"Итог"_qs));
    }

    // The register is one workbook for the whole period, with a row for each IPRA and group. The
    // test locates the title row, checks the layout around it and then compares the cells with
    // queries row by row.
    void registerSaysWhatTheDatabaseHolds() {
        const QString out = dir_.filePath(u"xlsx"_qs);
        const Run run = korvel(line(out, u"xlsx"_qs));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        // Both dates appear in ISO form in the name, although --from was given as 01.01.2026.
        const QString file = QDir(out).filePath(u"Реестр_для_бюро_2026-01-01_2026-12-31.xlsx"_qs);
        QCOMPARE(run.out,
                 u"Реестр для бюро записан: %1, ИПРА: 2\n"_qs.arg(QDir::toNativeSeparators(file)));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(file).fileName()});
#ifndef Q_OS_WIN
        QCOMPARE(QFile::permissions(file) & 0x0077, QFileDevice::Permissions());
#endif
        // The helper script prints the workbook as JSON, with its rows as arrays. Output that is
        // not JSON gives an empty object here, and the sheet's name just below then fails to
        // match.
        const QJsonObject book =
            QJsonDocument::fromJson(
                output(u"/usr/bin/python3"_qs, {QStringLiteral(KORVEL_READ_XLSX_ROWS), file})
                    .toUtf8())
                .object();
        QCOMPARE(book[u"sheet"_qs].toString(), u"Реестр"_qs);
        const QJsonArray rows = book[u"rows"_qs].toArray();
        // The column titles' row, frozen, then a row per IPRA and group.
        int titles = -1;
        // The title row is found by its first cell, so the number of heading lines above it is not
        // fixed here.
        for (int r = 0; r < rows.size() && titles < 0; ++r)
            if (rows[r].toArray().first().toString() == u"№ ИПРА")
                titles = r;
        // Rejects both -1, no title row found, and 0, a title row with no heading above it.
        QVERIFY(titles > 0);
        // The index counts from 0 and the sheet's rows from 1. With titles at index 3 the title
        // row is row 4, and the first row that scrolls is 5, so the pane is frozen at A5.
        QCOMPARE(book[u"freeze"_qs].toString(), u"A%1"_qs.arg(titles + 2));
        // The filter on the titles' row, over every column; every part of the book whole.
        const QString titlesRow = QString::number(titles + 1);
        // The last column's letter is counted on from A, so 19 titles would end at S. This works
        // for up to 26 columns.
        QCOMPARE(book[u"filter"_qs].toString(),
                 u"A"_qs + titlesRow + u':' +
                     QChar(char16_t(u'A' + rows[titles].toArray().size() - 1)) + titlesRow);
        QVERIFY(book[u"whole"_qs].toBool());
        // The titles wrap: their row is high enough for three lines, and it alone.
        QCOMPARE(book[u"heights"_qs].toObject(), (QJsonObject{{titlesRow, 45.0}}));
        QStringList columns;
        for (const QJsonValue& v : rows[titles].toArray())
            columns << v.toString();
        // Row r counts from the first one below the titles, and the column is found by its title,
        // so moving a column does not disturb the checks. A number is turned into text, 2.0 into
        // "2", to compare with what SQL returns; whole numbers keep their digits up to six of
        // them.
        const auto cell = [&](int r, const QString& title) {
            const QJsonValue v = rows[titles + 1 + r].toArray().at(columns.indexOf(title));
            return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
        };
        // R-3's two groups, R-5's one, then a blank row and the count.
        QCOMPARE(rows.size() - titles - 1, 3 + 2);
        QCOMPARE(rows.last().toArray().first().toString(), u"Итого ИПРА: 2"_qs);
        for (int r = 0; r < 3; ++r) {
            // Rows 0, 1 and 2 stand for IPRA 3 with group 2, IPRA 3 with group 99, and IPRA 5 with
            // group 2.
            const int id = r < 2 ? 3 : 5;
            const int type = QList<int>{2, 99, 2}[r];
            // Fills a query in for the current row. A query may use one placeholder or both, as
            // often as it likes; replace() changes the string in place, hence the copy.
            const auto q = [&](const QString& sql) {
                return QString(sql)
                    .replace(u"{id}"_qs, QString::number(id))
                    .replace(u"{type}"_qs, QString::number(type));
            };
            // What is the same on each row of an IPRA is on its first only (R-3's second row).
            const auto onFirst = [r](const QString& value) { return r == 1 ? QString() : value; };
            QCOMPARE(cell(r, u"Протокол МСЭ"_qs),
                     onFirst(text(q(u"select '№ ' || docnum || ' от ' || to_char(docdt, "
                                    "'DD.MM.YYYY') from prg where id = {id}"_qs))));
            // Not wrapped in onFirst: the number, name, SNILS and organisation are repeated on
            // every row, so a row still says whose it is after filtering.
            QCOMPARE(cell(r, u"№ ИПРА"_qs), text(q(u"select prgnum from prg where id = {id}"_qs)));
            QCOMPARE(cell(r, u"Дата выдачи"_qs),
                     onFirst(day(q(u"select prgdt from prg where id = {id}"_qs))));
            QCOMPARE(cell(r, u"Срок окончания"_qs),
                     onFirst(day(q(u"select enddt from k_ipra_mo where prgid = {id}"_qs))));
            QCOMPARE(cell(r, u"ФИО"_qs),
                     text(q(u"select lname || ' ' || fname || ' ' || sname from prg where id = "
                            "{id}"_qs)));
            QCOMPARE(cell(r, u"Дата рождения"_qs),
                     onFirst(day(q(u"select bdate from prg where id = {id}"_qs))));
            QCOMPARE(cell(r, u"СНИЛС"_qs), text(q(u"select snils from prg where id = {id}"_qs)));
            QCOMPARE(cell(r, u"Бюро, выдавшее ИПРА"_qs),
                     onFirst(text(q(u"select send_mo from k_ipra_mo where prgid = {id}"_qs))));
            QCOMPARE(cell(r, u"Ответственная организация"_qs),
                     text(q(u"select x.name from k_ipra_mo m join rhb_exc x on x.id = "
                            "m.resp_mo_id where m.prgid = {id}"_qs)));
            QCOMPARE(cell(r, u"Назначено с"_qs),
                     day(q(u"select pfrom from k_ipra_evnt where prgid = {id} and typeid = "
                           "{type}"_qs)));
            // Only accepted events of this row's own group count, not those of the whole IPRA.
            QCOMPARE(cell(r, u"Проведено мероприятий"_qs),
                     text(q(u"select count(*) from k_evdt where prgid = {id} and typeid = {type} "
                            "and state = 3"_qs)));
            // All the group's events share one cell, one to a line as "name — executor, date" in
            // order of id. A group without accepted events gives an empty list and so an empty
            // cell.
            QCOMPARE(cell(r, u"Проведённые мероприятия (исполнитель, дата)"_qs),
                     column(q(u"select coalesce(d.name, e.name) || ' — ' || coalesce(x.name, "
                              "e.exname) || ', ' || to_char(e.dt, 'DD.MM.YYYY'), e.id from k_evdt "
                              "e left join rhb_dic d on d.id = e.dicid and e.dicid > 0 left join "
                              "rhb_exc x on x.id = e.exid and e.exid > 0 where e.prgid = {id} and "
                              "e.typeid = {type} and e.state = 3"_qs))
                         .join(u'\n'));
            QCOMPARE(cell(r, u"Результат"_qs),
                     text(q(u"select case when done then 'Выполнено' else 'Не выполнено' end from "
                            "k_group_result where prgid = {id} and typeid = {type}"_qs)));
            // A completed group has no reason_id; the left join keeps its row and coalesce makes
            // the expected cell empty.
            QCOMPARE(cell(r, u"Причина невыполнения"_qs),
                     text(q(u"select coalesce(rr.name, '') from k_group_result r left join "
                            "k_result_reason rr on rr.id = r.reason_id where r.prgid = {id} and "
                            "r.typeid = {type}"_qs)));
            QCOMPARE(cell(r, u"Дата результата"_qs),
                     day(q(u"select dt from k_group_result where prgid = {id} and typeid = "
                           "{type}"_qs)));
            QCOMPARE(cell(r, u"Комментарий к результату"_qs),
                     text(q(u"select note from k_group_result where prgid = {id} and typeid = "
                            "{type}"_qs)));
            // The query widens the stored word just as the register does: отсутствуют becomes
            // положительные результаты отсутствуют, while частичное and полное pass through
            // unchanged.
            QCOMPARE(cell(r, u"Восстановление нарушенных функций"_qs),
                     onFirst(text(q(u"select replace(recover, 'отсутствуют', 'положительные "
                                    "результаты отсутствуют') from k_ipra_mo where prgid = "
                                    "{id}"_qs))));
            QCOMPARE(cell(r, u"Компенсация утраченных либо отсутствующих функций"_qs),
                     onFirst(text(q(u"select replace(compens, 'отсутствуют', 'положительные "
                                    "результаты отсутствуют') from k_ipra_mo where prgid = "
                                    "{id}"_qs))));
        }
        QCOMPARE(cell(2, u"Комментарий к итогу"_qs), u"Итог"_qs);  // the control character dropped
    }

    // A run that cannot write says so in Russian and leaves no file, whole or half: a folder
    // that cannot be made (a file stands in its way), and a file that cannot take its name
    // (a folder has it) after it was written under its temporary one.
    void unwritableLeavesNothing_data() {
        QTest::addColumn<QString>("format");
        // The name is the file that the format writes, so a folder made under it blocks exactly
        // that file.
        QTest::addColumn<QString>("name");
        QTest::newRow("xml") << u"xml"_qs << u"ИПРА_R-3_3.xml"_qs;
        QTest::newRow("pdf") << u"pdf"_qs << u"ИПРА_R-3_3.pdf"_qs;
        QTest::newRow("xlsx") << u"xlsx"_qs << u"Реестр_для_бюро_2026-01-01_2026-12-31.xlsx"_qs;
    }
    void unwritableLeavesNothing() {
        QFETCH(QString, format);
        QFETCH(QString, name);
        const QString blocked = dir_.filePath(u"blocked-"_qs + format);
        // A plain file stands where the run needs a parent folder, so the output folder inside it
        // cannot be created.
        QFile plain(blocked);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        Run run = korvel(line(blocked + u"/out"_qs, format));
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, u"Не удалось создать папку %1\n"_qs.arg(
                              QDir::toNativeSeparators(blocked + u"/out"_qs)));
        // The file in the way must come through the failed run as empty as it was.
        QCOMPARE(QFileInfo(blocked).size(), 0);

        const QString taken = dir_.filePath(u"taken-"_qs + format);
        // Creates the output folder and, inside it, a folder bearing the output file's name. The
        // run can then write its temporary file but cannot give it the final name.
        QVERIFY(QDir(taken).mkpath(name));
        run = korvel(line(taken, format));
        QCOMPARE(run.exitCode, 1);
        // Only the beginning is fixed, since the reason that follows the colon is not the test's
        // to know.
        QVERIFY2(run.err.startsWith(u"Не удалось записать файл %1: "_qs.arg(
                     QDir::toNativeSeparators(QDir(taken).filePath(name)))),
                 qPrintable(run.err));
        // The blocking folder must be the only entry left. For xml and pdf that rules out R-5's
        // file too, although only R-3's name was taken.
        QCOMPARE(QDir(taken).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // R-5 is just as ready, as the ADMIN runs show, yet under the MO login it is left out without
    // an error. Asking for another organisation by --org is different: that is refused with status
    // 1 and a message.
    void levelZeroWritesOnlyItsOwn() {
        const QString out = dir_.filePath(u"mo"_qs);
        const Run run = korvel(line(out), u"MO"_qs, u"DEMO0"_qs);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{u"ИПРА_R-3_3.xml"_qs}));
        const Run other =
            korvel(line(out) + QStringList{u"--org"_qs, u"3"_qs}, u"MO"_qs, u"DEMO0"_qs);
        QCOMPARE(other.exitCode, 1);
        QCOMPARE(other.err, u"Отчёт доступен только по своей организации\n"_qs);
    }

    // A group of many events goes on over the pages, its column titles again on each, every
    // page numbered within the IPRA's document. (Runs after the tests that count R-5's
    // events.)
    void aLongDocumentGoesOnOverThePages() {
        // Sixty accepted events for R-5's group 2, dated 2 May to 30 June 2026. Their dicid is 0,
        // so the names come from the events themselves, and they are long enough to wrap in their
        // column.
        db_->exec(
            u"insert into k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, resdesc, "
            "note, dt, state, dicid) select 5, 2, 1, 'Занятие № ' || n || ' в группе лечебной "
            "физкультуры, название которого не помещается в одну строку', 3, '', 1, '', '', "
            "date '2026-05-01' + n, 3, 0 from generate_series(1, 60) n"_qs);
        const QString out = dir_.filePath(u"long"_qs);
        QCOMPARE(korvel(line(out, u"pdf"_qs)).exitCode, 0);
        const QString file = QDir(out).filePath(u"ИПРА_R-5_5.pdf"_qs);
        const QString info = output(u"pdfinfo"_qs, {file});
        // If pdfinfo's output has no such line, the capture is empty and reads as 0, which the
        // check for more than two pages rejects.
        const int pages =
            QRegularExpression(u"Pages:\\s+(\\d+)"_qs).match(info).captured(1).toInt();
        QVERIFY2(pages > 2, qPrintable(info));
        const QString pdf = pdfText(file);
        // Exactly one title row for each page. This relies on the event table reaching the last
        // page: a page holding the outcome alone would make the count fall short.
        QCOMPARE(pdf.count(u"Проведённое мероприятие Исполнитель Дата"_qs), pages);
        for (int page = 1; page <= pages; ++page)
            QVERIFY(pdf.contains(u"ИПРА № R-5 · лист %1 из %2"_qs.arg(page).arg(pages)));
        // The words after the number keep № 1 from being found inside № 10.
        for (int n = 1; n <= 60; ++n)
            QVERIFY2(pdf.contains(u"Занятие № %1 в группе"_qs.arg(n)),
                     qPrintable(QString::number(n)));
        QVERIFY(pdf.contains(u"Итог выполнения ИПРА"_qs));
    }

    // Status 1 is expected when a well-formed request finds nothing to send, status 2 when the
    // command line itself is wrong. The rows share one output folder, which works because none of
    // them may create it.
    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString out = dir_.filePath(u"failed"_qs);
        QTest::newRow("nothing ready")
            << QStringList{u"--from"_qs,   u"01.01.2025"_qs, u"--to"_qs,  u"31.12.2025"_qs,
                           u"--format"_qs, u"xml"_qs,        u"--out"_qs, out}
            << 1
            << u"Нет ИПРА, готовых к отправке в бюро, выданных с 01.01.2025 по 31.12.2025\n"_qs;
        QTest::newRow("format") << QStringList{u"--from"_qs,   u"01.01.2026"_qs,
                                               u"--to"_qs,     u"31.12.2026"_qs,
                                               u"--format"_qs, u"csv"_qs,
                                               u"--out"_qs,    out}
                                << 2 << u"korvel report bureau: --format: xml, pdf, xlsx\n"_qs;
        // The other two formats must refuse an empty period as well, so no register without rows
        // is written.
        for (const QString& format : {u"pdf"_qs, u"xlsx"_qs})
            QTest::addRow("nothing ready, %s", qPrintable(format))
                << QStringList{u"--from"_qs,   u"01.01.2025"_qs, u"--to"_qs,  u"31.12.2025"_qs,
                               u"--format"_qs, format,           u"--out"_qs, out}
                << 1
                << u"Нет ИПРА, готовых к отправке в бюро, выданных с 01.01.2025 по 31.12.2025\n"_qs;
        QTest::newRow("no period") << QStringList{u"--format"_qs, u"xml"_qs, u"--out"_qs, out} << 2
                                   << u"korvel report bureau: нужны --from и --to\n"_qs;
    }
    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Run run = korvel(arguments);
        QCOMPARE(run.exitCode, status);
        // Only the beginning is compared, so more text may follow the message.
        QVERIFY2(run.err.startsWith(error), qPrintable(run.err));
        // The folder itself must be absent, so a run has to find its error before it creates
        // anything.
        QVERIFY(!QDir(dir_.filePath(u"failed"_qs)).exists());
    }

    // --mark-sent marks what was written, under the login; the organisation's level marks
    // nothing and writes nothing; what was sent is not written again.
    void markSentMarksWhatWasWritten() {
        const QString refused = dir_.filePath(u"refused"_qs);
        const Run mo =
            korvel(line(refused) + QStringList{u"--mark-sent"_qs}, u"MO"_qs, u"DEMO0"_qs);
        QCOMPARE(mo.exitCode, 1);
        QVERIFY2(mo.err.startsWith(u"Уровень доступа 0 не отмечает отправку сведений в бюро"_qs),
                 qPrintable(mo.err));
        // The refusal has to come before any output: files written but not marked would be handed
        // out a second time by the next run.
        QVERIFY(!QDir(refused).exists());
        QCOMPARE(text(u"select count(*) from k_bureau_sent where sent_version is not null"_qs),
                 u"0"_qs);

        const QString out = dir_.filePath(u"sent"_qs);
        // Here the option stands first and in the other runs last. It takes no value; if it did,
        // it would swallow --from.
        const Run run = korvel(QStringList{u"--mark-sent"_qs} + line(out));
        QCOMPARE(run.exitCode, 0);
        // The line about the written files comes before this one, so only the end is compared.
        QVERIFY2(run.out.endsWith(u"Отмечено как отправленные: 2\n"_qs), qPrintable(run.out));
        // (This database's own account runs it, so no login is named: the working day has
        // the desks'.)
        QCOMPARE(text(u"select string_agg(concat_ws('|', prgid, sent_version = version), ',' "
                      "order by prgid) from k_bureau_sent where sent_version is not null"_qs),
                 u"3|t,5|t"_qs);
        // The same period into a fresh folder: with both IPRAs marked at their current version
        // nothing is ready, and the run ends like one for an empty period, with status 1.
        const Run again = korvel(line(dir_.filePath(u"again"_qs)) + QStringList{u"--mark-sent"_qs});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.startsWith(u"Нет ИПРА, готовых к отправке в бюро"_qs),
                 qPrintable(again.err));
    }
};

// The test process only starts programs and reads their files, so it needs no GUI application.
QTEST_GUILESS_MAIN(TestBureauReport)
#include "test_bureau_report.moc"
