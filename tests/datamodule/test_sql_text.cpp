/*
 * Feeds toPositional SQL with named placeholders and compares both halves of its result: the text
 * with a question mark in place of each placeholder, and the names in the order of those marks,
 * which tells a caller which value to bind where.
 */
#include "data/sql_text.h"

#include <QTest>

using namespace korvel;

class TestSqlText : public QObject {
    Q_OBJECT
  private slots:
    void placeholders_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << u"select id from prg where mseid=:mseid"_qs
                               << u"select id from prg where mseid=?"_qs
                               << QStringList{u"mseid"_qs};
        // A name used twice gives two marks and is listed twice: x, x, y1 for three marks.
        QTest::newRow("repeated") << u"a=:x or b=:x and c=:y1"_qs << u"a=? or b=? and c=?"_qs
                                  << QStringList{u"x"_qs, u"x"_qs, u"y1"_qs};
        QTest::newRow("quoted literal")
            << u"to_char(pto,'DD.MM:YY') , :p"_qs << u"to_char(pto,'DD.MM:YY') , ?"_qs
            << QStringList{u"p"_qs};
        // Both colons of a cast stay; of :a::int only :a is replaced.
        QTest::newRow("cast") << u"select x::text, :a::int"_qs << u"select x::text, ?::int"_qs
                              << QStringList{u"a"_qs};
        // The comment ends at the line break; :state inside it is neither replaced nor listed.
        QTest::newRow("line comment")
            << u"where r=:r\n--and state=:state\norder by 1"_qs
            << u"where r=?\n--and state=:state\norder by 1"_qs << QStringList{u"r"_qs};
        QTest::newRow("block comment")
            << u"/* :no */ :yes"_qs << u"/* :no */ ?"_qs << QStringList{u"yes"_qs};
        QTest::newRow("cyrillic literal")
            << u"name not LIKE '%пункт%' and id=:id"_qs << u"name not LIKE '%пункт%' and id=?"_qs
            << QStringList{u"id"_qs};
        QTest::newRow("lone colon") << u"a : b"_qs << u"a : b"_qs << QStringList{};
    }
    void placeholders() {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        const PositionalSql p = toPositional(sql);
        QCOMPARE(p.text, text);
        QCOMPARE(p.names, names);
    }
};

QTEST_APPLESS_MAIN(TestSqlText)
#include "test_sql_text.moc"
