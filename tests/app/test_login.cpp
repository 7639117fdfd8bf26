/*
 * Signs in through the login dialog, and in places through attemptLogin() directly, against a
 * seeded PostgreSQL database. Before each test the global curOrg is cleared, the stored program
 * version is restored and a new dialog is shown over the shared data module. Outcomes are told
 * apart by three signs: an accepted result with curOrg filled, a shake without a message, or a
 * refusal text caught by DialogScript. The tests of database mode and of pooling build their own
 * module, because their connection settings differ.
 */
#include "app/login_check.h"
#include "app/login_dialog.h"
#include "data/dm.h"
#include "data/password_secret.h"
#include "data/sign_in_exchange.h"
#include "harness/pooler.h"
#include "harness/test_database.h"
#include "pages/font_scheme.h"
#include "platform/dialogs.h"
#include "platform/version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace korvel;
using korvel::test::TestDatabase;

// Sign-in against the seeded database (logins MO, DISTR, REVIEW, ADMIN, NOAUTH).
class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Shared by the tests that use the ordinary settings; a failed sign-in must therefore leave it
    // usable for the next one.
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<TfLogin> dlg_;

    // Real key events are sent, so the dialog's handling of typed letters takes part. Both fields
    // are cleared first, which lets a test call this again for a second attempt.
    void type(const QString& login, const QString& password) {
        dlg_->eLogin->clear();
        dlg_->ePassw->clear();
        QTest::keyClicks(dlg_->eLogin, login);
        QTest::keyClicks(dlg_->ePassw, password);
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void init() {
        curOrg.reset();
        // An update restores a changed value but not a deleted row; the test that deletes the row
        // inserts it again itself.
        db_->exec(u"update k_vars set val='1.0.0.0' where name='AppVer'"_qs);
        dlg_ = std::make_unique<TfLogin>(*dm_);
        dlg_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));
    }
    // The dialog was built on a reference to the module, so it is gone before cleanupTestCase()
    // destroys that.
    void cleanup() { dlg_.reset(); }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    // The program's version has to equal the value init() stores, or the sign-ins of the other
    // tests would end in a version refusal.
    void versionIsShownAndBuildSet() {
        QCOMPARE(programVersion(), u"1.0.0.0"_qs);
        QCOMPARE(dlg_->stpnVer->text(), u"1.0.0.0"_qs);
        QCOMPARE(dlg_->windowTitle(), u"Авторизация"_qs);
        QVERIFY(!dlg_->bbOk->isEnabled());
        QVERIFY(dlg_->eLogin->hasFocus());
    }

    // The program's one font scheme, as the main window has it: the body font for what is
    // typed and shown, bold for the captions only.
    void theDialogKeepsTheFontScheme() {
        QCOMPARE(QApplication::font(), BodyFont());
        // Qt sets this attribute on a widget that was given a font of its own; without it the
        // dialog follows the application font.
        QVERIFY(!dlg_->testAttribute(Qt::WA_SetFont));
        for (QWidget* w : std::initializer_list<QWidget*>{dlg_->eLogin, dlg_->ePassw, dlg_->bbOk,
                                                          dlg_->bbCancel, dlg_->stpnVer}) {
            QVERIFY2(!w->font().bold(), qPrintable(w->objectName()));
            QCOMPARE(w->font().pointSizeF(), BodyFont().pointSizeF());
        }
        for (QLabel* caption : {dlg_->lFioMed, dlg_->lDescPw}) {
            QVERIFY2(caption->font().bold(), qPrintable(caption->objectName()));
            QCOMPARE(caption->font().family(), BodyFont().family());
        }
    }

    void okNeedsBothFields_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both empty") << QString() << QString() << false;
        QTest::newRow("login only") << u"MO"_qs << QString() << false;
        QTest::newRow("password only") << QString() << u"X"_qs << false;
        QTest::newRow("both") << u"MO"_qs << u"X"_qs << true;
        // The fields are not trimmed: a single space already enables the button.
        QTest::newRow("blanks count") << u" "_qs << u" "_qs << true;
    }
    void okNeedsBothFields() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        type(login, password);
        QCOMPARE(dlg_->bbOk->isEnabled(), enabled);
    }

    void enterWithOkDisabledDoesNothing() {
        DialogScript script;
        // Counts the dialog's shakes; zero shows that Enter did not start an attempt that was then
        // refused.
        QSignalSpy shakes(dlg_.get(), &TfLogin::shaken);
        type(u"MO"_qs, QString());
        QTest::keyClick(dlg_->eLogin, Qt::Key_Return);
        QVERIFY(dlg_->isVisible());
        QCOMPARE(shakes.count(), 0);
        QVERIFY(script.shown().isEmpty());
    }

    void lettersTurnUpperCase() {
        type(u"mo"_qs, u"demo0"_qs);
        QCOMPARE(dlg_->eLogin->text(), u"MO"_qs);
        QCOMPARE(dlg_->ePassw->text(), u"DEMO0"_qs);
        QCOMPARE(dlg_->ePassw->echoMode(), QLineEdit::Password);
        // Typed as demo0 and accepted, so what gets checked is the upper-case text of the field
        // and not the keys pressed.
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        QCOMPARE(dlg_->result(), int(QDialog::Accepted));
        QVERIFY(curOrg);
        QCOMPARE(curOrg->id, 2);
        QCOMPARE(curOrg->lvl, quint8(0));
        QCOMPARE(curOrg->name, u"ОГБУЗ «Городская больница № 1»"_qs);
        QCOMPARE(curOrg->scode, u"ГБ № 1"_qs);
        QCOMPARE(curOrg->inn, u"4401901289"_qs);
        QCOMPARE(curOrg->ogrn, u"1054400696558"_qs);
    }

    void levelsAndOrganisations_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("org");
        QTest::addColumn<int>("lvl");
        QTest::newRow("distributor") << u"DISTR"_qs << u"DEMO5"_qs << 1 << 5;
        QTest::newRow("reviewer") << u"REVIEW"_qs << u"DEMO8"_qs << 7 << 8;
        QTest::newRow("full access") << u"ADMIN"_qs << u"DEMO10"_qs << 3 << 10;
    }
    void levelsAndOrganisations() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, org);
        QFETCH(int, lvl);
        type(login, password);
        // Enter in the password field has to do the same as a click on the button.
        QTest::keyClick(dlg_->ePassw, Qt::Key_Return);
        QCOMPARE(dlg_->result(), int(QDialog::Accepted));
        QCOMPARE(curOrg->id, org);
        QCOMPARE(int(curOrg->lvl), lvl);
    }

    // An unknown login must look exactly like a wrong password: the same shake, no message, and
    // the typed text left in place.
    void wrongPasswordShakes() {
        DialogScript script;
        QSignalSpy shakes(dlg_.get(), &TfLogin::shaken);
        QList<QPoint> moves;
        struct Watch : QObject {
            QList<QPoint>* into;
            // A Move event arrives after the position has changed, so pos() is already the new
            // one. Returning false lets the event go on to the dialog.
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Move)
                    into->append(static_cast<QWidget*>(o)->pos());
                return false;
            }
        } watch;
        watch.into = &moves;
        dlg_->installEventFilter(&watch);
        const QPoint start = dlg_->pos();
        for (const auto& [login, password] :
             {std::pair{u"MO"_qs, u"WRONG"_qs}, std::pair{u"NOBODY"_qs, u"DEMO0"_qs}}) {
            type(login, password);
            QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        }
        // Checked right after the clicks without waiting, so the whole shake has to run before the
        // click returns.
        QCOMPARE(shakes.count(), 2);
        QVERIFY(dlg_->isVisible());
        QCOMPARE(dlg_->pos(), start);
        QCOMPARE(dlg_->eLogin->text(), u"NOBODY"_qs);
        QCOMPARE(dlg_->ePassw->text(), u"DEMO0"_qs);
        QVERIFY(script.shown().isEmpty());
        QVERIFY(!curOrg);
        // 48 moves for the two attempts, 24 each. The offsets below are counted from the starting
        // position, not from the previous step: first 5 up and left of it, then 5 down and right
        // of it. The dialog must end where it began.
        QCOMPARE(moves.size(), 2 * 4 * 6);
        QCOMPARE(moves.first(), start + QPoint(-5, -5));
        QCOMPARE(moves.at(1), start + QPoint(5, 5));
    }

    // An empty message stands for an accepted sign-in.
    void refusalsLeaveTheDialogOpen_data() {
        QTest::addColumn<QString>("appVer");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("not authorised")
            << u"1.0.0.0"_qs << u"NOAUTH"_qs << u"DEMO0"_qs << kNotAuthorisedText;
        QTest::newRow("shorter version")
            << u"1.0.0"_qs << u"MO"_qs << u"DEMO0"_qs << kVersionMismatchText;
        QTest::newRow("other version")
            << u"1.0.0.1"_qs << u"MO"_qs << u"DEMO0"_qs << kVersionMismatchText;
        QTest::newRow("longer version accepted")
            << u"1.0.0.0 build 7"_qs << u"MO"_qs << u"DEMO0"_qs << QString();
    }
    void refusalsLeaveTheDialogOpen() {
        QFETCH(QString, appVer);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // Replaces the value init() has just stored.
        db_->exec(u"update k_vars set val='%1' where name='AppVer'"_qs.arg(appVer));
        DialogScript script;
        type(login, password);
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        if (message.isEmpty()) {
            QCOMPARE(dlg_->result(), int(QDialog::Accepted));
            QVERIFY(script.shown().isEmpty());
            return;
        }
        QCOMPARE(script.texts(DialogScript::Kind::Refusal), QStringList{message});
        QVERIFY(dlg_->isVisible());
        QVERIFY(!curOrg);
        // Each press asks afresh with the fields' current text.
        script.clear();
        // In the version rows the mismatch still stands here, yet a wrong password only shakes.
        // The password is thus judged before the version, and the version text is shown only to
        // someone who knows a valid password.
        QSignalSpy shakes(dlg_.get(), &TfLogin::shaken);
        type(u"MO"_qs, u"NOPE"_qs);
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        QCOMPARE(shakes.count(), 1);
        QVERIFY(script.shown().isEmpty());
    }

    void missingVersionRowIsAnErrorAndTheDialogStays() {
        db_->exec(u"delete from k_vars where name='AppVer'"_qs);
        DialogScript script;
        type(u"MO"_qs, u"DEMO0"_qs);
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        QCOMPARE(script.texts(DialogScript::Kind::Refusal).size(), 1);
        // The text must name the value that could not be read.
        QVERIFY(script.texts().first().contains(u"val"_qs));
        QVERIFY(dlg_->isVisible());
        // Both datasets have to be closed after the error, or the retry below would start from a
        // half-finished sign-in.
        QVERIFY(!dm_->adoqTmp.isOpen() && !dm_->adoqSignedIn.isOpen());
        // Puts the row back for the retry and for later tests. The second click uses the fields as
        // they were typed.
        db_->exec(u"insert into k_vars(name, val) values ('AppVer', '1.0.0.0')"_qs);
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        QCOMPARE(dlg_->result(), int(QDialog::Accepted));
    }

    // Logins are names of server roles now, so a login has one row; where an older database
    // holds two, the first row decides, whatever password is typed.
    void firstRowOfALoginDecides() {
        // Two rows for one login: TWIN opens organisation 4 and OTHER organisation 5. OTHER
        // matches the second row and is still refused, because the search does not go on past the
        // first.
        db_->exec(
            u"insert into k_login(login, passw, mo_id, lvl) values ('TWIN', '%1', 4, 0), "
            "('TWIN', '%2', 5, 5)"_qs.arg(passwordSecret(u"TWIN"_qs), passwordSecret(u"OTHER"_qs)));
        QSignalSpy shakes(dlg_.get(), &TfLogin::shaken);
        type(u"TWIN"_qs, u"OTHER"_qs);
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        QCOMPARE(shakes.count(), 1);
        QVERIFY(!curOrg);
        type(u"TWIN"_qs, u"TWIN"_qs);
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        QCOMPARE(curOrg->id, 4);
    }

    // A level the program gives no rights to is refused with its number and what to do,
    // whatever the password; the levels in use sign in (levelsAndOrganisations).
    void levelsWithoutRightsAreRefused_data() {
        QTest::addColumn<int>("level");
        // Values between and beyond the levels in use, up to 255, the largest a quint8 such as
        // curOrg->lvl can hold.
        for (int level : {1, 3, 7, 9, 11, 255})
            QTest::newRow(qPrintable(QString::number(level))) << level;
    }
    void levelsWithoutRightsAreRefused() {
        QFETCH(int, level);
        // The test runs once per level, so the row of the previous run is removed before a new one
        // goes in.
        db_->exec(u"delete from k_login where login='ODD'"_qs);
        db_->exec(u"insert into k_login(login, passw, mo_id, lvl) values ('ODD', '%1', 2, %2)"_qs
                      .arg(passwordSecret(u"ODD1"_qs))
                      .arg(level));
        DialogScript script;
        type(u"ODD"_qs, u"ODD1"_qs);
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        const QStringList shown = script.texts(DialogScript::Kind::Refusal);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first(), kLevelNotInUseText.arg(u"ODD"_qs).arg(level));
        QVERIFY(shown.first().contains(u"уровень доступа %1,"_qs.arg(level)));
        QVERIFY(shown.first().contains(u"0, 5, 8 или 10"_qs));
        QVERIFY(dlg_->isVisible());
        QVERIFY(!curOrg);
        // A wrong password is still just a wrong password.
        script.clear();
        QSignalSpy shakes(dlg_.get(), &TfLogin::shaken);
        // The level is reported only once the password is right; with a wrong one the answer is
        // the usual shake.
        type(u"ODD"_qs, u"NOPE"_qs);
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        QCOMPARE(shakes.count(), 1);
        QVERIFY(script.shown().isEmpty());
    }

    void passwordsAreStoredAsSecrets() {
        const QString stored =
            db_->scalar(u"select passw from k_login where login='MO'"_qs).toString();
        QVERIFY(isPasswordSecret(stored));
        QVERIFY(!stored.contains(u"DEMO0"_qs));
        // Two secrets of the same password differ. A password is therefore checked against the
        // stored value, never by making a new secret and comparing the strings.
        QVERIFY(passwordSecret(u"X"_qs) != passwordSecret(u"X"_qs));
    }

    // A stored value that is not a secret signs nobody in. Until the password is right its
    // refusal is the one of a wrong password (an answer of its own would tell a guesser that
    // the login exists); a right password of a clear-text value is then refused with the
    // command that mends it. A hash of earlier versions cannot be checked at all.
    void storedValuesThatAreNotSecretsAreRefused_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // "shake": refused as a wrong password
        QTest::newRow("clear text, right password")
            << u"PLAIN0"_qs << u"PLAIN0"_qs << kNotHashedText;
        QTest::newRow("clear text, wrong password") << u"PLAIN0"_qs << u"PLAIN1"_qs << u"shake"_qs;
        QTest::newRow("earlier hash")
            << u"$argon2id$v=19$m=65536,t=2,p=1$X0S+okP13WgzTkeCb7zGCg$nuLkqQZgAFw7WpBpt6aMa0RWMwT0Y0d9Bma0lpI+liI"_qs
            << u"PLAIN0"_qs << u"shake"_qs;
    }
    // The value goes into the table exactly as given, without passwordSecret(), which the other
    // inserted logins go through.
    void storedValuesThatAreNotSecretsAreRefused() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        db_->exec(u"delete from k_login where login='PLAIN'"_qs);
        db_->exec(
            u"insert into k_login(login, passw, mo_id, lvl) values ('PLAIN', '%1', 2, 0)"_qs.arg(
                stored));
        DialogScript script;
        QSignalSpy shakes(dlg_.get(), &TfLogin::shaken);
        type(u"PLAIN"_qs, typed);
        QTest::mouseClick(dlg_->bbOk, Qt::LeftButton);
        if (message == u"shake") {
            QCOMPARE(shakes.count(), 1);
            QVERIFY(script.shown().isEmpty());
        } else {
            QCOMPARE(script.texts(DialogScript::Kind::Refusal), QStringList{message});
            // Besides the expected wording, the refusal has to name the command line tool that
            // mends the entry.
            QVERIFY(message.contains(u"korvel admin"_qs));
        }
        QVERIFY(!curOrg);
    }

    // Database sign-in mode: nothing connects before OK, which connects as the typed login;
    // a password or login the server refuses is the usual refusal, not the driver's text.
    void databaseModeConnectsAsTheTypedLogin_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");  // empty: accepted, "shake": refused silently
        QTest::newRow("right password") << u"REVIEW"_qs << u"DEMO8"_qs << QString();
        QTest::newRow("wrong password") << u"REVIEW"_qs << u"DEMO5"_qs << u"shake"_qs;
        QTest::newRow("no such login") << u"NOBODY"_qs << u"DEMO8"_qs << u"shake"_qs;
        // PostgreSQL does not fold the case of a user name given for a connection, so the capitals
        // do not reach a role whose name is in small letters.
        QTest::newRow("a server role's name in capitals")
            << u"KORVEL_OWNER"_qs << u"X"_qs << u"shake"_qs;
        QTest::newRow("not authorised") << u"NOAUTH"_qs << u"DEMO0"_qs << kNotAuthorisedText;
    }
    void databaseModeConnectsAsTheTypedLogin() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // The dialog from init() belongs to the shared module and is not wanted beside the one
        // built here.
        dlg_.reset();
        Tdm module(db_->deskSettings(SignInMode::Database));
        // Building the module opens nothing in this mode, since there is no login to connect as
        // yet.
        QVERIFY(!module.conPg.isOpen());
        // Declared after the module, so it is destroyed before it.
        TfLogin dialog(module);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        DialogScript script;
        QSignalSpy shakes(&dialog, &TfLogin::shaken);
        // type() works on dlg_, which is gone here, so the keys are sent to the local dialog.
        QTest::keyClicks(dialog.eLogin, login);
        QTest::keyClicks(dialog.ePassw, password);
        QTest::mouseClick(dialog.bbOk, Qt::LeftButton);
        if (message.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(curOrg->lvl, quint8(8));
            QCOMPARE(curOrg->id, 7);
            // The connection itself must be REVIEW's, not a shared account's with REVIEW looked up
            // in a table.
            QVERIFY(module.conPg.description().contains(u"UID=REVIEW;"_qs));
        } else if (message == u"shake") {
            QCOMPARE(shakes.count(), 1);
            QVERIFY(script.shown().isEmpty());
            QVERIFY(!curOrg);
        } else {
            QCOMPARE(script.texts(DialogScript::Kind::Refusal), QStringList{message});
            QVERIFY(!curOrg);
        }
    }

    void cancelAndEscapeEndTheDialog() {
        QTest::mouseClick(dlg_->bbCancel, Qt::LeftButton);
        QCOMPARE(dlg_->result(), int(QDialog::Rejected));
        // The first dialog has already finished with a result, so Escape needs a new one.
        dlg_ = std::make_unique<TfLogin>(*dm_);
        dlg_->show();
        QTest::keyClick(dlg_.get(), Qt::Key_Escape);
        QCOMPARE(dlg_->result(), int(QDialog::Rejected));
        QVERIFY(!curOrg);
    }
    // PostgreSQL lets a role change its own password. In database mode the program finds
    // at sign-in that the role's password is not its login's, and refuses with the command
    // that mends it; the login's own password then no longer opens the role either.
    void aRolesOwnPasswordChangeIsRefused() {
        // Roles belong to the whole server cluster, not to one database; the process id keeps runs
        // side by side from colliding over the name.
        const QString name = u"SELF%1"_qs.arg(QCoreApplication::applicationPid());
        db_->exec(u"create role \"%1\" login password '%2' in role korvel_lvl5"_qs.arg(
            name, passwordSecret(u"GIVEN"_qs)));
        // Copies the role's stored secret, so login and role agree at first. A second
        // passwordSecret() of the same password would give a different string.
        db_->exec(
            u"insert into k_login (login, passw, mo_id, lvl) select '%1', rolpassword, 1, 5 "
            "from pg_authid where rolname='%1'"_qs.arg(name));
        {
            // The role changes its own password over a connection of its own; the block closes
            // that connection before the sign-in below and before the role is dropped.
            Tdm own(db_->deskSettings(SignInMode::Database));
            own.conPg.setCredentials(name, u"GIVEN"_qs);
            own.conPg.open();
            QSqlQuery q(own.conPg.database());
            QVERIFY2(q.exec(u"alter role \"%1\" password 'CHANGED'"_qs.arg(name)),
                     qPrintable(q.lastError().text()));
        }
        Tdm module(db_->deskSettings(SignInMode::Database));
        // CHANGED does open the role on the server, so this refusal comes from the program's
        // comparison with the login and not from a failed connection.
        const LoginOutcome out = attemptLogin(module, name, u"CHANGED"_qs, programVersion());
        QCOMPARE(int(out.kind), int(LoginOutcome::Kind::RolePasswordChanged));
        QVERIFY(refusalText(out, name).contains(u"korvel admin set-password "_qs + name));
        QVERIFY(!out.org);
        // The role is dropped explicitly because it does not belong to the test database and would
        // outlast it.
        db_->exec(u"delete from k_login where login='%1'"_qs.arg(name));
        db_->exec(u"drop role \"%1\""_qs.arg(name));
    }

    // Behind a pooler that hands server sessions round between transactions a sign-in
    // cannot stay with its desk: refused, in both modes, with what to change; behind one
    // in session pooling the same login signs in.
    void transactionPoolingIsRefused_data() {
        QTest::addColumn<SignInMode>("mode");
        QTest::addColumn<bool>("transactionPooling");
        QTest::newRow("shared, transaction pooling") << SignInMode::Shared << true;
        QTest::newRow("database, transaction pooling") << SignInMode::Database << true;
        QTest::newRow("shared, session pooling") << SignInMode::Shared << false;
        QTest::newRow("database, session pooling") << SignInMode::Database << false;
    }
    void transactionPoolingIsRefused() {
        QFETCH(SignInMode, mode);
        QFETCH(bool, transactionPooling);
        test::Pooler pooler(transactionPooling ? test::Pooler::Mode::Transaction
                                               : test::Pooler::Mode::Session);
        // The module is declared after the pooler and so disconnects before the pooler is
        // destroyed.
        Tdm module(pooler.through(db_->deskSettings(mode)));
        // A pooling refusal arrives as a thrown DbError, other results as a LoginOutcome, so both
        // are kept. If transaction pooling were let through, the refusal would stay empty and the
        // comparison below would fail.
        QString refusal;
        LoginOutcome out;
        try {
            out = attemptLogin(module, u"ADMIN"_qs, u"DEMO10"_qs, programVersion());
        } catch (const DbError& e) {
            refusal = e.text();
        }
        if (transactionPooling) {
            QCOMPARE(refusal, kTransactionPoolingText);
            // Nothing of the sign-in is left on the server for the next client.
            QCOMPARE(db_->scalar(u"select count(*) from k_session"_qs).toInt(), 0);
        } else {
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            QCOMPARE(int(out.kind), int(LoginOutcome::Kind::Accepted));
        }
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
