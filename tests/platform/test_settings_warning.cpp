// A settings file that holds a password gets a warning while its group or everyone may read
// it: in a message box at the window's start, on standard error for the command line.
#include "platform/dialogs.h"
#include "platform/file_permissions.h"
#include "platform/settings_warning.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace korvel;

// Checks that a settings file earns a warning when it holds a non-empty password and its group or
// everyone may read it. A helper writes the file with given content and permissions, and each row
// takes that path through the text function and both ways of showing the warning, which must agree
// on the text. A DialogScript stands in for the message box, so no row waits for a user.
class TestSettingsWarning : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString settings(const QByteArray& content, QFile::Permissions permissions) {
        const QString path = dir_.filePath(u"korvel.ini"_qs);
        // The path is the same for each row, so the old file goes first and neither its content
        // nor its permissions carry over.
        QFile::remove(path);
        QFile f(path);
        // QVERIFY returns without a value and cannot be used in a function that returns a string;
        // qFatal ends the whole run instead.
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the settings file");
        // Closing flushes the buffered bytes, so the code under test reads the full content.
        f.close();
        // Set explicitly, because the permissions of a newly created file depend on the process's
        // umask.
        if (!QFile::setPermissions(path, permissions))
            qFatal("cannot set the permissions");
        return path;
    }

  private slots:
    void warnedWhenOthersMayReadAPassword_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("warned");
        const QByteArray password = "[connection]\ndsn=korvel\nuser=korvel\npassword=secret\n";
        const QByteArray none = "[connection]\ndsn=korvel\nuser=korvel\n";
        const QByteArray empty = "[connection]\ndsn=korvel\npassword=\n";
        // Kept as int to match the column, and turned back into QFile::Permissions when the row is
        // run.
        const auto owner = int(QFile::ReadOwner | QFile::WriteOwner);
        const auto group = owner | int(QFile::ReadGroup);
        const auto everyone = owner | int(QFile::ReadGroup | QFile::ReadOther);
        const auto othersOnly = owner | int(QFile::ReadOther);
        QTest::newRow("password, 600") << password << owner << false;
#ifdef Q_OS_WIN
        QTest::newRow("password, readable (not checked here)") << password << everyone << false;
#else
        QTest::newRow("password, 640") << password << group << true;
        QTest::newRow("password, 644") << password << everyone << true;
        // Here everyone may read but the group may not, so a check of the group bit alone would
        // miss it.
        QTest::newRow("password, 604") << password << othersOnly << true;
#endif
        QTest::newRow("no password, 644") << none << everyone << false;
        // A password key with nothing after the equals sign counts as no password.
        QTest::newRow("empty password, 644") << empty << everyone << false;
    }
    void warnedWhenOthersMayReadAPassword() {
        QFETCH(QByteArray, content);
        QFETCH(int, permissions);
        QFETCH(bool, warned);
        const QString path = settings(content, QFile::Permissions(permissions));
        const QString text = exposedSettingsWarning(path);
        QCOMPARE(!text.isEmpty(), warned);
        if (warned) {
            // The warning has to name the file and the command that closes it to others.
            QVERIFY2(text.contains(path), qPrintable(text));
            QVERIFY2(text.contains(u"chmod 600"_qs), qPrintable(text));
        }
        // The window's start: a warning box, then it goes on.
        DialogScript script;
        // The script must already exist here, or a real box would open and block the test.
        warnAboutExposedSettings(nullptr, path);
        QCOMPARE(script.texts(DialogScript::Kind::Warning),
                 warned ? QStringList{text} : QStringList{});
        // Counts boxes of every kind, so a message shown under another kind would fail too.
        QCOMPARE(script.shown().size(), warned ? 1 : 0);
        // The command line: the same text on its own line.
        QString err;
        QTextStream stream(&err);
        warnAboutExposedSettings(stream, path);
        // Without a warning nothing is written, not even an empty line.
        QCOMPARE(err, warned ? text + u'\n' : QString());
    }

    // A missing file and an empty path both give an empty text rather than an error.
    void noFileNoWarning() {
        const QString missing = dir_.filePath(u"none.ini"_qs);
        QVERIFY(!readableByOthers(missing));
        QCOMPARE(exposedSettingsWarning(missing), QString());
        QCOMPARE(exposedSettingsWarning(QString()), QString());
    }
};

QTEST_MAIN(TestSettingsWarning)
#include "test_settings_warning.moc"
