/*
 * Checks that a memo bound to one column of a query shows that column for the query's current row
 * and is blank while the query is closed. The table is made once for the whole run, and each data
 * row builds its own query, source and memo over it. The test never refreshes the memo itself, so
 * the text must follow from the query being opened, moved and closed.
 */
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/grid/db_memo.h"

#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

class TestDbMemo : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Empty);
        dm_ = std::make_unique<Tdm>(db_->settings());
        db_->exec(u"create table m(id int, t character(12), n text)"_qs);
        db_->exec(
            u"insert into m values (1, ' один', 'a'), (2, 'два', null), (3, 'три', "
            "'строка 1' || chr(10) || 'строка 2')"_qs);
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void showsTheCurrentRowsColumn_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        // character(12) pads the five characters of ' один' with seven blanks; the leading blank
        // is data and stays.
        QTest::newRow("padded as delivered") << u"t"_qs << false << 0 << u" один       "_qs;
        QTest::newRow("padded trimmed") << u"t"_qs << true << 0 << u"один"_qs;
        QTest::newRow("second row") << u"t"_qs << true << 1 << u"два"_qs;
        QTest::newRow("null") << u"n"_qs << false << 1 << QString();
        QTest::newRow("two lines") << u"n"_qs << false << 2 << u"строка 1\nстрока 2"_qs;
        // Rows count from 0, so 3 is one past the last of the three rows.
        QTest::newRow("past the end") << u"n"_qs << false << 3 << QString();
    }
    void showsTheCurrentRowsColumn() {
        QFETCH(QString, field);
        QFETCH(bool, trimmed);
        QFETCH(int, row);
        QFETCH(QString, text);
        Query q(dm_->conPg, u"adoqMemo"_qs, u"select * from m order by id"_qs);
        DataSource ds(q);
        DbMemo memo;
        memo.setDataSource(ds, field, trimmed);
        QVERIFY(memo.isReadOnly());
        QCOMPARE(memo.toPlainText(), QString());  // closed
        q.open();
        q.moveTo(row);
        QCOMPARE(memo.toPlainText(), text);
        q.close();
        QCOMPARE(memo.toPlainText(), QString());
        // Opening and moving while controls are disabled must still leave the right text once they
        // are enabled again.
        q.disableControls();
        q.open();
        q.moveTo(row);
        q.enableControls();
        QCOMPARE(memo.toPlainText(), text);
    }
};

QTEST_MAIN(TestDbMemo)
#include "test_db_memo.moc"
