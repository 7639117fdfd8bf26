// "korvel report bureau" as a scheduler runs it: one XML file per ready IPRA of the period,
// valid against the schema in docs/formats and saying what the database holds.
#include "harness/test_database.h"
#include "reports/report_fixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Every element's text and attribute by its path under the root ("ipra/number",
// "groups/group/@type"), in document order.
using Values = QHash<QString, QStringList>;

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
            v[here];  // an empty element is there too
        } else if (x.isCharacters() && !x.isWhitespace()) {
            v[QStringList(at.mid(1)).join(u'/')] << x.text().toString();
        } else if (x.isEndElement()) {
            at.removeLast();
        }
    }
    if (x.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(x.errorString()));
    return v;
}

}  // namespace

class TestBureauReport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    QTemporaryDir dir_;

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
        if (!p.waitForFinished(120000) && p.state() != QProcess::NotRunning)
            qFatal("korvel did not end");
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    static QStringList line(const QString& out) {
        return {u"--from"_qs,   u"01.01.2026"_qs, u"--to"_qs,  u"2026-12-31"_qs,
                u"--format"_qs, u"xml"_qs,        u"--out"_qs, out};
    }

    QString text(const QString& sql) { return db_->scalar(sql).toString(); }
    QString isoDate(const QString& sql) { return db_->scalar(sql).toDate().toString(Qt::ISODate); }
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
        LoadReportFixture(*db_);
        // R-3 (groups 2 done, 99 not: the person did not apply) and R-5 are ready; R-2 has
        // a result for one of its two groups only, R-8 an outcome not yet accepted. R-5's
        // comment holds a control character, which XML cannot carry.
        db_->exec(
            u"insert into k_group_result (prgid, typeid, done, reason_id, dt, note, state) "
            "values (3, 2, true, null, date '2026-06-01', 'Курс пройден', 3), "
            "(3, 99, false, 1, date '2026-06-02', '', 3), (5, 2, true, null, date '2026-06-03', "
            "'', 3), (2, 2, true, null, date '2026-06-04', '', 3)"_qs);
        db_->exec(
            u"insert into k_outcome (prgid, recover, compens, note, state) values "
            "(3, 'частичное', 'отсутствуют', 'Наблюдение продолжено', 3), "
            "(5, 'полное', 'полное', E'Итог\\x01', 3), (2, 'полное', 'полное', '', 3), "
            "(8, 'полное', 'полное', '', 2)"_qs);
        db_->exec(
            u"insert into k_vars (name, val) values ('BureauSignerName', 'Петров П. П.'), "
            "('BureauSignerPosition', 'Начальник отдела') on conflict (name) do update set "
            "val = excluded.val"_qs);
    }
    void cleanupTestCase() { db_.reset(); }

    void oneValidFilePerReadyIpra() {
        const QString out = dir_.filePath(u"all"_qs);
        const Run run = korvel(line(out));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"Сведения для бюро записаны: %1, файлов: 2\n"_qs.arg(
                              QDir::toNativeSeparators(out)));
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"ИПРА_R-3_3.xml"_qs, u"ИПРА_R-5_5.xml"_qs}));
        for (const QString& name : QDir(out).entryList(QDir::Files)) {
#ifndef Q_OS_WIN
            QCOMPARE(QFile::permissions(QDir(out).filePath(name)) & 0x0077,
                     QFileDevice::Permissions());
#endif
            QProcess lint;
            lint.start(u"xmllint"_qs, {u"--noout"_qs, u"--schema"_qs, QStringLiteral(KORVEL_XSD),
                                       QDir(out).filePath(name)});
            QVERIFY(lint.waitForFinished());
            QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
        }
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
        QCOMPARE(v.value(u"groups/group/@type"_qs), (QStringList{u"2"_qs, u"99"_qs}));
        QCOMPARE(
            v.value(u"groups/group/event/name"_qs),
            column(u"select coalesce(d.name, e.name), e.id from k_evdt e left join rhb_dic "
                   "d on d.id = e.dicid and e.dicid > 0 where e.prgid = 3 and e.state = 3"_qs));
        QCOMPARE(v.value(u"groups/group/event/date"_qs),
                 column(u"select to_char(dt, 'YYYY-MM-DD'), id from k_evdt where prgid = 3 and "
                        "state = 3"_qs));
        QVERIFY(v.contains(u"groups/group/result/done"_qs));
        QCOMPARE(v.value(u"groups/group/result/reason"_qs),
                 (QStringList{text(u"select name from k_result_reason where id = 1"_qs)}));
        QCOMPARE(v.value(u"groups/group/result/date"_qs),
                 column(u"select to_char(dt, 'YYYY-MM-DD'), typeid from k_group_result where "
                        "prgid = 3"_qs));
        QCOMPARE(v.value(u"groups/group/result/comment"_qs), (QStringList{u"Курс пройден"_qs}));
        QCOMPARE(one(u"outcome/recover"_qs),
                 text(u"select recover from k_ipra_mo where prgid = 3"_qs));
        QCOMPARE(one(u"outcome/compens"_qs), u"положительные результаты отсутствуют"_qs);
        QCOMPARE(one(u"outcome/comment"_qs),
                 text(u"select note from k_outcome where prgid = 3"_qs));
        QCOMPARE(one(u"signer/name"_qs), u"Петров П. П."_qs);
        QCOMPARE(one(u"signer/position"_qs), u"Начальник отдела"_qs);
    }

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
                                << 2 << u"korvel report bureau: --format: xml\n"_qs;
        QTest::newRow("no period") << QStringList{u"--format"_qs, u"xml"_qs, u"--out"_qs, out} << 2
                                   << u"korvel report bureau: нужны --from и --to\n"_qs;
    }
    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Run run = korvel(arguments);
        QCOMPARE(run.exitCode, status);
        QVERIFY2(run.err.startsWith(error), qPrintable(run.err));
        QVERIFY(!QDir(dir_.filePath(u"failed"_qs)).exists());
    }
};

QTEST_GUILESS_MAIN(TestBureauReport)
#include "test_bureau_report.moc"
