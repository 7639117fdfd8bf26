// The sender-name override table as the settings file holds it.
#include "data/connection_settings.h"
#include "data/errors.h"
#include "import/sender_overrides.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;

namespace {

// The letters in this id matter: faultyLinesAreRefused upper-cases it and expects a refusal, which
// a key of digits alone could not bring about.
const QString kId1 = u"3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25"_qs;
const QString kId2 = u"a71c0d3e-94b2-4f68-8e15-2bd7c90f4e63"_qs;

}  // namespace

class TestSenderOverrides : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    int files_ = 0;

    // A file of its own each time: QSettings keeps what it read of a path and
    // may not notice a rewrite of the same size within the same second.
    QString settingsFile(const QByteArray& text) {
        // The counter goes up before use, so the first file is korvel-1.ini, and no two calls on
        // one test object share a path.
        const QString path = dir_.path() + u"/korvel-%1.ini"_qs.arg(++files_);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        // The write is buffered. The file object closes and flushes when the function returns, so
        // the text is on disk before a caller can open the path.
        file.write(text);
        return path;
    }

  private slots:
    void namesAreReadWhole_data() {
        QTest::addColumn<QByteArray>("value");  // as written after "="
        QTest::addColumn<QString>("name");
        QTest::newRow("leading blanks")
            << QByteArray("\"  ОБУЗ Больница\"") << u"  ОБУЗ Больница"_qs;
        QTest::newRow("trailing blanks")
            << QByteArray("\"ОБУЗ Больница  \"") << u"ОБУЗ Больница  "_qs;
        // The raw string keeps the backslashes, so the file holds \" inside the outer quotes and
        // the loader has to turn each one back into a plain quotation mark.
        QTest::newRow("quotes inside")
            << QByteArray(R"(" ОБУЗ \"Больница № 3\"")") << u" ОБУЗ \"Больница № 3\""_qs;
        // In an INI file read by QSettings a bare comma splits a value into a list and a bare
        // semicolon starts a comment. Inside the quotes both have to come through as text.
        QTest::newRow("comma and semicolon")
            << QByteArray("\"ОБУЗ \\\"ЦРБ\\\", поликлиника; отделение # 2\"")
            << u"ОБУЗ \"ЦРБ\", поликлиника; отделение # 2"_qs;
        QTest::newRow("blanks around the quotes") << QByteArray("   \" ОБУЗ\"  ") << u" ОБУЗ"_qs;
        QTest::newRow("empty") << QByteArray("\"\"") << u""_qs;
    }
    void namesAreReadWhole() {
        QFETCH(QByteArray, value);
        QFETCH(QString, name);
        const QString path = settingsFile("[connection]\ndsn=korvel\n\n[sender_overrides]\n" +
                                          kId1.toUtf8() + "=" + value + "\n");
        const SenderNameOverrides table = LoadSenderNameOverrides(path);
        // Comparing the whole table checks the exact blanks of the name and also that nothing from
        // [connection] became a row.
        QCOMPARE(table, (SenderNameOverrides{{kId1, name}}));
    }

    void fifteenKeysTwelveNames() {
        QByteArray text = "[sender_overrides]\n";
        SenderNameOverrides expected;
        for (int k = 0; k < 15; ++k) {
            const QString id = u"00000000-0000-4000-8000-%1"_qs.arg(k, 12, 10, QChar(u'0'));
            // Names repeat from the tenth key on: k = 0 to 8 give the numbers 0 to 8, then 9 and
            // 10 give 9, 11 and 12 give 10, 13 and 14 give 11. That makes 12 names for 15 keys, so
            // rows sharing a name must not be merged.
            const QString name = u" МО № %1"_qs.arg(k < 9 ? k : 9 + (k - 9) / 2);
            text += id.toUtf8() + "=\"" + name.toUtf8() + "\"\n";
            expected.insert(id, name);
        }
        const SenderNameOverrides table = LoadSenderNameOverrides(settingsFile(text));
        QCOMPARE(table, expected);
        const QList<QString> names = table.values();
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 12);
    }

    void noTableGivesNoRows_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no section") << QByteArray("[connection]\ndsn=korvel\n");
        QTest::newRow("empty section") << QByteArray("[sender_overrides]\n; none yet\n");
        // The rule that a name must be quoted holds for [sender_overrides] only; a bare value in
        // another section is no error.
        QTest::newRow("other section's quotes") << QByteArray("[other]\nx=unquoted\n");
    }
    void noTableGivesNoRows() {
        QFETCH(QByteArray, text);
        QVERIFY(LoadSenderNameOverrides(settingsFile(text)).isEmpty());
    }

    // A settings file that does not exist counts as an empty table, not as a SettingsError.
    void noFileGivesNoRows() {
        QVERIFY(LoadSenderNameOverrides(dir_.path() + u"/none.ini"_qs).isEmpty());
    }

    void faultyLinesAreRefused_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("says");
        QTest::newRow("unquoted") << kId1.toUtf8() + "=  ОБУЗ Больница"
                                  << u"название должно быть в двойных кавычках"_qs;
        QTest::newRow("two quoted texts")
            << kId1.toUtf8() + "=\"ОБУЗ\", \"Больница\"" << u"название должно быть одно"_qs;
        QTest::newRow("upper-case key") << kId1.toUpper().toUtf8() + "=\"ОБУЗ\""
                                        << u"идентификатором ИПРА из 36 строчных знаков"_qs;
        QTest::newRow("short key") << QByteArray("3f2b8c1e=\"ОБУЗ\"") << u"идентификатором ИПРА"_qs;
        // The line is the bare key without an equals sign, and it gets the same complaint as an
        // unquoted name.
        QTest::newRow("no value") << kId1.toUtf8() << u"в двойных кавычках"_qs;
    }
    void faultyLinesAreRefused() {
        QFETCH(QByteArray, line);
        QFETCH(QString, says);
        // A valid row stands before the faulty one, so the load has to fail as a whole instead of
        // returning the rows it could read.
        const QString path =
            settingsFile("[sender_overrides]\n" + kId2.toUtf8() + "=\"верная\"\n" + line + "\n");
        try {
            LoadSenderNameOverrides(path);
            QFAIL("accepted");
        } catch (const SettingsError& e) {
            QVERIFY2(e.text().contains(says), qPrintable(e.text()));
            QVERIFY2(e.text().contains(path), qPrintable(e.text()));
        }
    }

    // The table comes from the file the connection settings come from.
    void sameFileAsTheConnection() {
        const QString path = settingsFile("[connection]\ndsn=korvel-dsn\n[sender_overrides]\n" +
                                          kId1.toUtf8() + "=\" Замена\"\n");
        QProcessEnvironment env;
        env.insert(u"KORVEL_SETTINGS"_qs, path);
        QCOMPARE(ConfiguredSenderNameOverrides({u"korvel"_qs}, env),
                 (SenderNameOverrides{{kId1, u" Замена"_qs}}));
        // The environment is empty here, so the path can only come from the --settings argument.
        // The call above is the reverse: the path is in the environment and the arguments name
        // none.
        QCOMPARE(ConfiguredSenderNameOverrides(
                     {u"korvel"_qs, u"import"_qs, u"--settings"_qs, path, u"F"_qs}, {}),
                 (SenderNameOverrides{{kId1, u" Замена"_qs}}));
        QCOMPARE(resolveConnectionSettings(parseCommandLine({u"korvel"_qs}), env).dataSource,
                 u"korvel-dsn"_qs);
    }
};

QTEST_GUILESS_MAIN(TestSenderOverrides)
#include "test_sender_overrides.moc"
