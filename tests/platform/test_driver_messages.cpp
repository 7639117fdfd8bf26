// The SQL driver's own warnings stay off standard error; every other message
// still gets there.
#include "data/driver_messages.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QTest>

using namespace korvel;

namespace {

// Checks which log messages count as the SQL driver's own, and that those are held back while
// others pass. A recording handler is installed beneath the filter, so whatever the filter lets
// through lands in this list, in the order it was logged. The list is shared by the whole run and
// emptied before each test.
QStringList g_reached;

// Stands for the default handler, which writes to standard error.
void record(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_reached << text;
}

Q_LOGGING_CATEGORY(lcOdbc, "qt.sql.odbc")
Q_LOGGING_CATEGORY(lcSqlite, "qt.sqlite")
Q_LOGGING_CATEGORY(lcOwn, "korvel.import")

}  // namespace

class TestDriverMessages : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The recorder must be in place first: the filter hands on to the handler it finds.
        // Installed afterwards, the recorder would replace the filter and receive the driver's
        // warnings too.
        qInstallMessageHandler(record);
        keepDriverWarningsOffStandardError();
    }
    void init() { g_reached.clear(); }

    // A message is recognised in two ways: by its category, whatever the text, or in the default
    // category by how its text begins.
    void recognised_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("driver");
        QTest::newRow("exec") << u"default"_qs
                              << u"QODBCResult::exec: Unable to execute statement: \"ERROR\""_qs
                              << true;
        QTest::newRow("open") << u"default"_qs << u"QODBCDriver::open: Unknown option value"_qs
                              << true;
        QTest::newRow("odbc category") << u"qt.sql.odbc"_qs << u"anything"_qs << true;
        QTest::newRow("sql category") << u"qt.sql"_qs << u"anything"_qs << true;
        // "qt.sqlite" begins with the same six characters as "qt.sql" but is not below it, so a
        // bare prefix comparison would fail this row.
        QTest::newRow("sqlite is not sql") << u"qt.sqlite"_qs << u"anything"_qs << false;
        QTest::newRow("program") << u"default"_qs << u"korvel: qtbase_ru.qm not found"_qs << false;
        // This warning comes from Qt's query class and points to a mistake in the calling code, so
        // it has to stay visible.
        QTest::newRow("query misuse")
            << u"default"_qs << u"QSqlQuery::value: not positioned on a valid record"_qs << false;
        QTest::newRow("mentions QODBC later")
            << u"default"_qs << u"driver QODBC not loaded"_qs << false;
    }
    void recognised() {
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(bool, driver);
        // The temporary byte array lives until the call is over, so the pointer into it stays
        // valid.
        QCOMPARE(isSqlDriverMessage(category.toLatin1().constData(), text), driver);
    }

    void driverWarningsAreKeptOff() {
        // qWarning without a category logs as "default", so this line is caught by its text and
        // the next one by its category.
        qWarning("QODBCResult::exec: Unable to execute statement");
        qCWarning(lcOdbc) << "from the category";
        qCWarning(lcSqlite) << "sqlite";
        qCWarning(lcOwn) << "own";
        qWarning("plain");
        QCOMPARE(g_reached, (QStringList{u"sqlite"_qs, u"own"_qs, u"plain"_qs}));
    }

    // The driver itself, refusing a connect option before it connects.
    void realDriverWarning() {
        if (!QSqlDatabase::isDriverAvailable(u"QODBC"_qs))
            QSKIP("no QODBC driver");
        {
            // The inner scope destroys the handle before removeDatabase. A handle still alive
            // there would make Qt warn that the connection is in use, and that warning would reach
            // the list expected to be empty.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, u"warn"_qs);
            db.setDatabaseName(u"no-such-data-source"_qs);
            db.setConnectOptions(u"SQL_ATTR_NO_SUCH_OPTION=1"_qs);
            QVERIFY(!db.open());
        }
        QSqlDatabase::removeDatabase(u"warn"_qs);
        QCOMPARE(g_reached, QStringList());
    }
};

QTEST_MAIN(TestDriverMessages)
#include "test_driver_messages.moc"
