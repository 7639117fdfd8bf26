// The libpq options of a data source's own definition go with the keepalive options: the
// pqopt the program adds replaces the data source's, so it must carry a host list (a
// failover) or sslmode kept in odbc.ini.
#include "data/connection_string.h"
#include "data/libpq_options.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

const QString kHosts = u"host=db1,db2 port=5432,5433 target_session_attrs=read-write"_qs;

// The pqopt={…} of a connection text, braces aside.
QString pqoptIn(const QString& text) {
    const qsizetype at = text.indexOf(u"pqopt={"_qs, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype from = at + 7;
    return text.mid(from, text.indexOf(u'}', from) - from);
}

}  // namespace

class TestLibpqOptions : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Data sources of their own, as /etc/odbc.ini or ~/.odbc.ini would hold them.
        QFile ini(dir_.filePath(u"odbc.ini"_qs));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[region]\nDriver = PostgreSQL Unicode\nDatabase = korvel\npqopt = " + kHosts.toUtf8() +
            "\n[braced]\nDriver = PostgreSQL Unicode\npqopt = {sslmode=verify-full}\n"
            "[plain]\nDriver = PostgreSQL Unicode\nDatabase = korvel\n");
        ini.close();
        qputenv("ODBCINI", ini.fileName().toLocal8Bit());
        qputenv("ODBCSYSINI", dir_.path().toLocal8Bit());
    }

    void definitionIsRead() {
        QCOMPARE(DataSourcePqopt(u"region"_qs), kHosts);
        QCOMPARE(DataSourcePqopt(u"braced"_qs), u"sslmode=verify-full"_qs);
        QCOMPARE(DataSourcePqopt(u"plain"_qs), QString());
        QCOMPARE(DataSourcePqopt(u"no such source"_qs), QString());
    }

    void keepsWhatTheDataSourceHas_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("kept");  // what the pqopt starts with
        QTest::newRow("a name without pqopt") << u"plain"_qs << QString();
        QTest::newRow("a name with a host list") << u"region"_qs << kHosts;
        QTest::newRow("DSN= with a host list") << u"DSN=region;DATABASE=other"_qs << kHosts;
        QTest::newRow("a name with braces") << u"braced"_qs << u"sslmode=verify-full"_qs;
        // A pqopt of the string's own is what the driver takes: it stays as written.
        QTest::newRow("the string's own pqopt")
            << u"DSN=region;pqopt={sslmode=require}"_qs << u"sslmode=require"_qs;
    }
    void keepsWhatTheDataSourceHas() {
        QFETCH(QString, source);
        QFETCH(QString, kept);
        const QString options = pqoptIn(OdbcConnectionText(source, 60));
        QVERIFY2(options.startsWith(kept), qPrintable(options));
        QVERIFY2(options.contains(u"keepalives=1"_qs), qPrintable(options));
        QCOMPARE(options.count(u"host="_qs), kept.count(u"host="_qs));
    }
};

QTEST_GUILESS_MAIN(TestLibpqOptions)
#include "test_libpq_options.moc"
