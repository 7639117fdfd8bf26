// What the ODBC driver is given for each form of the data source setting.
#include "data/connection_string.h"

#include <QTest>

using namespace korvel;

class TestConnectionString : public QObject {
    Q_OBJECT

  private slots:
    void texts_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("keepalive");
        QTest::addColumn<QString>("text");
        // The user timeout is the time the probes take to give up: 60 s idle plus 3 probes 10 s
        // apart make 90 s, given as 90000 ms.
        const QString k60 =
            u"keepalives=1 keepalives_idle=60 keepalives_interval=10 "
            "keepalives_count=3 tcp_user_timeout=90000"_qs;
        QTest::newRow("bare name") << u"korvel"_qs << 60 << u"korvel;pqopt={%1}"_qs.arg(k60);
        QTest::newRow("bare name, no keepalives") << u"korvel"_qs << 0 << u"korvel"_qs;
        // Qt's driver puts "DSN=" before the text: the name goes first, without its key.
        QTest::newRow("DSN and a database")
            << u"DSN=korvel;DATABASE=x"_qs << 0 << u"korvel;DATABASE=x"_qs;
        // The key is found in any case and from any position; the other keys follow the name in
        // their old order.
        QTest::newRow("DSN after another key")
            << u"DATABASE=x;dsn=korvel"_qs << 0 << u"korvel;DATABASE=x"_qs;
        QTest::newRow("no data source: ODBC's default")
            << u"DATABASE=x;UID=u"_qs << 0 << u"DEFAULT;DATABASE=x;UID=u"_qs;
        // Qt's driver passes a text holding DRIVER= or SERVER= on unchanged, so nothing may be
        // moved or stripped here.
        QTest::newRow("with a driver, as it stands")
            << u"DRIVER={PostgreSQL Unicode};SERVER=h;DATABASE=x"_qs << 0
            << u"DRIVER={PostgreSQL Unicode};SERVER=h;DATABASE=x"_qs;
        // SERVER= has the same effect, so DSN= keeps its key. The closing semicolon is not doubled
        // when pqopt is added.
        QTest::newRow("with a server and keepalives")
            << u"DSN=korvel;SERVER=h;"_qs << 60 << u"DSN=korvel;SERVER=h;pqopt={%1}"_qs.arg(k60);
        // libpq's own options in pqopt stay, the keepalives join them.
        QTest::newRow("sslrootcert in pqopt")
            << u"DSN=korvel;SSLmode=verify-full;pqopt={sslrootcert=/etc/ssl/ca.pem}"_qs << 60
            << u"korvel;SSLmode=verify-full;pqopt={sslrootcert=/etc/ssl/ca.pem %1}"_qs.arg(k60);
        // Only the missing options are appended. The timeout still follows the 60 passed in
        // (90000), not the 5 of the setting, which would give 35000.
        QTest::newRow("a keepalive of the setting's own wins")
            << u"DSN=korvel;pqopt={keepalives_idle=5}"_qs << 60
            << u"korvel;pqopt={keepalives_idle=5 keepalives=1 keepalives_interval=10 "
               "keepalives_count=3 tcp_user_timeout=90000}"_qs;
        // Splitting at every semicolon would cut the password into PWD={a and b}.
        QTest::newRow("braces hold a semicolon")
            << u"DSN=korvel;PWD={a;b};DATABASE=x"_qs << 0 << u"korvel;PWD={a;b};DATABASE=x"_qs;
    }
    void texts() {
        QFETCH(QString, setting);
        QFETCH(int, keepalive);
        QFETCH(QString, text);
        QCOMPARE(OdbcConnectionText(setting, keepalive), text);
    }
};

QTEST_GUILESS_MAIN(TestConnectionString)
#include "test_connection_string.moc"
