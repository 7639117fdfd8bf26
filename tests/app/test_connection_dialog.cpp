// «Параметры подключения»: a data source from the driver manager's list or a server reached
// without one, the check that says what failed, and the settings file it writes.
#include "app/connection_dialog.h"
#include "app/connection_start.h"
#include "app/login_dialog.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "platform/dialogs.h"
#include "support/layout_checks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser;

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// The cluster's data source (scripts/db-start.sh writes it into the ODBC files it points at).
const QString kDataSource = u"korvel"_qs;

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestConnectionDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

    std::unique_ptr<TfConnection> dialog(const ConnectionSettings& current = {}) {
        auto d = std::make_unique<TfConnection>(current, path_);
        d->show();
        return d;
    }
    static void useDataSource(TfConnection& d, const QString& password) {
        d.rbDataSource->setChecked(true);
        d.cbDataSource->setCurrentText(kDataSource);
        d.eUser->setText(env("KORVEL_USER"));
        d.ePassword->setText(password);
    }
    static void useServer(TfConnection& d, int port) {
        d.rbServer->setChecked(true);
        d.eServer->setText(u"127.0.0.1"_qs);
        d.sePort->setValue(port);
        d.eDatabase->setText(u"korvel"_qs);
        d.eUser->setText(env("KORVEL_USER"));
        d.ePassword->setText(env("KORVEL_PASSWORD"));
    }

  private slots:
    void initTestCase() { TestDatabase::requireEnvironment(); }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        path_ = dir_->filePath(u"config/korvel/korvel.ini"_qs);
    }

    // The data source is picked from the driver manager's list, the check reaches the
    // database, and «Сохранить» writes a file only its owner can read.
    void goodDataSourceIsCheckedAndSaved() {
        auto d = dialog();
        QVERIFY2(d->cbDataSource->findText(kDataSource) >= 0, "not in the ODBC list");
        useDataSource(*d, env("KORVEL_PASSWORD"));
        d->bTest->click();
        QVERIFY2(d->lResult->text().startsWith(u"Соединение установлено"_qs),
                 qPrintable(d->lResult->text()));
        QVERIFY(!d->lResult->text().contains(env("KORVEL_PASSWORD")));

        d->bbOk->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(QFile::permissions(path_), kOwnerOnly);
        QSettings saved(path_, QSettings::IniFormat);
        QCOMPARE(saved.value(u"connection/dsn"_qs).toString(), kDataSource);
        QCOMPARE(saved.value(u"connection/user"_qs).toString(), env("KORVEL_USER"));
        QCOMPARE(saved.value(u"connection/password"_qs).toString(), env("KORVEL_PASSWORD"));
        // What the program then reads is what was saved.
        CommandLineSettings cli;
        cli.settingsFile = path_;
        const ConnectionSettings read = resolveConnectionSettings(cli, QProcessEnvironment());
        QCOMPARE(read.dataSource, kDataSource);
        QCOMPARE(read.password, env("KORVEL_PASSWORD"));
        Tdm module(read);  // and it connects
    }

    // Server, port and database through the driver, without a data source.
    void serverWithoutDataSource() {
        auto d = dialog();
        QVERIFY2(d->cbDriver->currentText().contains(u"PostgreSQL"_qs), "no psqlODBC proposed");
        useServer(*d, env("KORVEL_PGPORT").toInt());
        d->cbSslMode->setCurrentIndex(d->cbSslMode->findData(u"disable"_qs));
        d->bTest->click();
        QVERIFY2(d->lResult->text().startsWith(u"Соединение установлено"_qs),
                 qPrintable(d->lResult->text()));
        const QString expected =
            u"DRIVER={%1};SERVER=127.0.0.1;PORT=%2;DATABASE=korvel;"
            u"sslmode=disable"_qs.arg(d->cbDriver->currentText(), env("KORVEL_PGPORT"));
        QCOMPARE(d->settings().dataSource, expected);
        // Opened again over what it wrote, the dialog shows the same fields.
        ConnectionSettings again;
        again.dataSource = expected;
        auto reopened = dialog(again);
        QVERIFY(reopened->rbServer->isChecked());
        QCOMPARE(reopened->eServer->text(), u"127.0.0.1"_qs);
        QCOMPARE(reopened->sePort->value(), env("KORVEL_PGPORT").toInt());
        QCOMPARE(reopened->cbSslMode->currentData().toString(), u"disable"_qs);
        QCOMPARE(reopened->settings().dataSource, expected);
    }

    // A wrong password is said as such; saving anyway is asked, and No writes nothing.
    void badPasswordIsSaid() {
        auto d = dialog();
        useDataSource(*d, u"not-the-password"_qs);
        d->bTest->click();
        const QString said = d->lResult->text();
        QVERIFY2(said.startsWith(u"Сервер отклонил вход пользователя «%1»: неверный пароль"_qs.arg(
                     env("KORVEL_USER"))),
                 qPrintable(said));
        QVERIFY(said.contains(u"\nСообщение драйвера: "_qs));
        QVERIFY(!said.contains(u"not-the-password"_qs));

        DialogScript script;
        script.answerNo();
        d->bbOk->click();
        QCOMPARE(script.texts(DialogScript::Kind::Question).size(), 1);
        QVERIFY(script.texts(DialogScript::Kind::Question)[0].endsWith(
            u"Сохранить параметры всё равно?"_qs));
        QVERIFY(d->isVisible());
        QVERIFY(!QFile::exists(path_));
    }

    void unreachableServerIsSaid() {
        auto d = dialog();
        useServer(*d, 1);  // nothing listens there
        d->bTest->click();
        QVERIFY2(d->lResult->text().startsWith(
                     u"Сервер «127.0.0.1:1» не отвечает: проверьте адрес и порт"_qs),
                 qPrintable(d->lResult->text()));
        // Saved anyway when the user says so (the server may be down for now).
        DialogScript script;
        script.answerYes();
        d->bbOk->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(QFile::permissions(path_), kOwnerOnly);
    }

    void cancelWritesNothing() {
        QDir().mkpath(QFileInfo(path_).path());
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[connection]\ndsn=old\n");
        f.close();
        auto d = dialog();
        useDataSource(*d, env("KORVEL_PASSWORD"));
        d->bbCancel->click();
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(contents(path_), QByteArray("[connection]\ndsn=old\n"));
    }

    // Saving keeps the rest of the file (the sender overrides) and makes it the owner's
    // only, whatever it was; an empty password leaves the key out for ~/.pgpass.
    void savingKeepsTheRestAndClosesTheFile() {
        QDir().mkpath(QFileInfo(path_).path());
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "[connection]\npassword=old\n\n[sender_overrides]\n"
            "3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25=\"  ОБУЗ \\\"Больница\\\"\"\n");
        f.close();
        QFile::setPermissions(path_, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        auto d = dialog();
        useDataSource(*d, QString());
        d->ePassword->clear();
        DialogScript script;
        script.answerYes();  // without a password the check may fail: save anyway
        d->bbOk->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(QFile::permissions(path_), kOwnerOnly);
        QSettings saved(path_, QSettings::IniFormat);
        QVERIFY(!saved.contains(u"connection/password"_qs));
        QCOMPARE(
            saved.value(u"sender_overrides/3f2b8c1e-5a7d-4e29-9b61-0c4d8e7f1a25"_qs).toString(),
            u"  ОБУЗ \"Больница\""_qs);
        QCOMPARE(QDir(QFileInfo(path_).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"korvel.ini"_qs});  // no working copy left behind
    }

    // The way users sign in is saved with the rest; with an account per user no shared
    // account is needed, and the file keeps none.
    void signInModeIsSaved() {
        auto d = dialog();
        QCOMPARE(d->cbAuth->currentData().toInt(), int(SignInMode::Shared));
        // The hint says what the shared account leaves open, and the way to close it.
        QVERIFY(d->lAuthHint->text().contains(u"прерывать сеансы"_qs));
        QVERIFY(d->lAuthHint->text().contains(u"pgbouncer"_qs));
        useDataSource(*d, QString());
        d->eUser->clear();
        d->cbAuth->setCurrentIndex(d->cbAuth->findData(int(SignInMode::Database)));
        QVERIFY(d->lAuthHint->text().startsWith(u"Рекомендуется"_qs));
        d->bTest->click();
        QVERIFY2(d->lResult->text().startsWith(u"Для проверки укажите пользователя"_qs),
                 qPrintable(d->lResult->text()));
        DialogScript script;
        script.answerYes();  // not checked without an account: save anyway
        d->bbOk->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QSettings saved(path_, QSettings::IniFormat);
        QCOMPARE(saved.value(u"connection/auth"_qs).toString(), u"database"_qs);
        QVERIFY(!saved.contains(u"connection/user"_qs));
        CommandLineSettings cli;
        cli.settingsFile = path_;
        const ConnectionSettings read = resolveConnectionSettings(cli, QProcessEnvironment());
        QCOMPARE(read.auth, SignInMode::Database);
        // Opened again, the dialog shows what was saved.
        auto again = dialog(read);
        QCOMPARE(again->cbAuth->currentData().toInt(), int(SignInMode::Database));
    }

    // At its own size, with a long result, nothing of the dialog is cut or overlaps.
    void dialogFits() {
        auto d = dialog();
        useServer(*d, 1);
        d->bTest->click();  // nothing listens there: the long failure text is shown
        QVERIFY(!d->lResult->text().isEmpty());
        d->adjustSize();
        QTest::qWait(30);
        const QString shots = qEnvironmentVariable("KORVEL_SCREENSHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            d->grab().save(shots + u"/connection.png"_qs);
        }
        const QStringList problems = layoutProblems(d.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Values that would break the connection string, or are missing, are refused with a
    // message naming them; the file stays as it was.
    void badValuesAreRefused_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no data source")
            << false << u"cbDataSource"_qs << u""_qs << u"Выберите источник данных ODBC."_qs;
        QTest::newRow("data source with ;")
            << false << u"cbDataSource"_qs << u"korvel;SERVER=elsewhere"_qs
            << u"Имя источника данных не может содержать символы"_qs;
        QTest::newRow("no server") << true << u"eServer"_qs << u" "_qs << u"Укажите сервер."_qs;
        QTest::newRow("database with ;")
            << true << u"eDatabase"_qs << u"korvel;sslmode=disable"_qs
            << u"Поле «базу данных» не может содержать символы ; { } =."_qs;
        QTest::newRow("no user") << false << u"eUser"_qs << u""_qs
                                 << u"Укажите пользователя базы данных."_qs;
        QTest::newRow("password with ;") << false << u"ePassword"_qs << u"a;b"_qs
                                         << u"Имя пользователя и пароль не могут содержать"_qs;
    }
    void badValuesAreRefused() {
        QFETCH(bool, server);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        auto d = dialog();
        if (server)
            useServer(*d, env("KORVEL_PGPORT").toInt());
        else
            useDataSource(*d, env("KORVEL_PASSWORD"));
        if (auto* e = d->findChild<QLineEdit*>(field))
            e->setText(value);
        else
            d->findChild<QComboBox*>(field)->setCurrentText(value);
        DialogScript script;
        d->bbOk->click();
        QCOMPARE(script.texts(DialogScript::Kind::Refusal).size(), 1);
        QVERIFY2(script.texts(DialogScript::Kind::Refusal)[0].startsWith(message),
                 qPrintable(script.texts(DialogScript::Kind::Refusal)[0]));
        QVERIFY(d->lResult->text().startsWith(message));
        QVERIFY(d->isVisible());
        QVERIFY(!QFile::exists(path_));
    }

    // A first start (no data source anywhere) asks with the dialog; cancelling it ends.
    void firstStartAsks_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void firstStartAsks() {
        QFETCH(bool, save);
        CommandLineSettings cli;
        QProcessEnvironment none;
        none.insert(u"KORVEL_SETTINGS"_qs, path_);
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<TfConnection*>(QApplication::activeModalWidget());
            QVERIFY(d);
            seen = true;
            // A first start offers the mode that leaves a desk nothing to misuse.
            QCOMPARE(d->cbAuth->currentData().toInt(), int(SignInMode::Database));
            // Shared mode proposes the program's shared account, no superuser.
            d->cbAuth->setCurrentIndex(d->cbAuth->findData(int(SignInMode::Shared)));
            QCOMPARE(d->eUser->text(), u"korvel_app"_qs);
            d->cbAuth->setCurrentIndex(d->cbAuth->findData(int(SignInMode::Database)));
            useDataSource(*d, env("KORVEL_PASSWORD"));
            (save ? d->bbOk : d->bbCancel)->click();
        });
        const std::optional<ConnectionSettings> got = startSettings(cli, none);
        QVERIFY(seen);
        QCOMPARE(got.has_value(), save);
        QCOMPARE(QFile::exists(path_), save);
        if (save)
            QCOMPARE(got->dataSource, kDataSource);
    }

    // The login dialog offers the same dialog, and the connection then uses what was saved.
    void loginOffersTheSettings() {
        TestDatabase db;
        Tdm module(db.settings());
        TfLogin login(module);
        QVERIFY(!login.findChild<QPushButton*>(u"bbSettings"_qs));
        int asked = 0;
        login.offerSettings([&](QWidget* parent) {
            QCOMPARE(parent, &login);
            ++asked;
            ConnectionSettings other = db.settings();
            module.conPg.reconfigure(other);
        });
        auto* button = login.findChild<QPushButton*>(u"bbSettings"_qs);
        QVERIFY(button);
        QCOMPARE(button->text(), u"Параметры…"_qs);
        button->click();
        QCOMPARE(asked, 1);
        QVERIFY(!module.conPg.isOpen());
        module.conPg.ensureOpen();
        QVERIFY(module.conPg.isOpen());
    }
};

QTEST_MAIN(TestConnectionDialog)
#include "test_connection_dialog.moc"
