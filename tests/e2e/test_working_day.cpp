// A whole working day on a fresh demo database, through the main window, each role signing
// in with its demo login: the coordinator imports a folder and matches the sender names, the
// distributor assigns the IPRAs, the organisation records, closes and sends events, the
// reviewer returns one and accepts the other, the organisation resends the returned one and
// the reviewer accepts it; at night the scheduler imports the next files from the command
// line. The next day the organisation records the groups' results and the outcome, the
// reviewer returns one with a reason, the organisation resends it, the reviewer accepts and
// marks the report to the bureau sent after the scheduler wrote it; a change after sending
// brings it back, and the scheduler writes and marks it again. Every message box is answered as a
// user would; after each step the rows, the grids' colours, the IPRA's state and the audit trail
// are checked. The desks never use the superuser: they sign in through the shared account, or with
// KORVEL_TEST_AUTH=database as their logins' own database roles (ctest runs the day both ways).
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "data/dm.h"
#include "e2e/user_actions.h"
#include "harness/pooler.h"
#include "harness/test_database.h"
#include "pages/distribute/distribute_page.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/work_list_bar.h"
#include "pages/names/names_page.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/limited_memo.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/orgipra/results_panel.h"
#include "pages/tools/tools_page.h"
#include "platform/dialogs.h"
#include "records/deadline_alert.h"
#include "records/event_types.h"
#include "records/org.h"
#include "records/prg.h"
#include "support/ipra_generator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace korvel;
using namespace korvel::test;

namespace {

const QColor kIpraNew(250, 234, 180), kIpraReturned(255, 128, 64), kIpraSent(133, 205, 129),
    kIpraAccepted(184, 238, 245), kUndistributed(214, 214, 224);
const QColor kEventReturned(255, 128, 64), kEventSent(133, 205, 129), kEventAccepted(184, 238, 245);
const QString kHospital = u"ОГБУЗ «Городская больница № 1»"_qs;  // the MO login's organisation
const QString kTypedName = u"Гидрокинезотерапия"_qs;

// The subtype and dictionary name used for each type (the demo dictionary's links).
struct TypeChoice {
    // The value of k_evdt.typeid, not the code in the document; storedType turns one into the
    // other.
    int type;
    int subtype;
    QString name;
};
// Document codes 35, 36 and 37 give the types 3, 4 and 99 listed here; the entry that fits X's
// second group becomes second_.
const TypeChoice kSecondTypes[] = {
    {3, 6, u"ЭП ТБС"_qs}, {4, 7, u"Протез голени"_qs}, {99, 9, u"Путёвка"_qs}};

// Codes run 32 above the stored types, so 34 gives 2, except that 37 gives 99 instead of 5.
int storedType(int documentCode) {
    return documentCode == 37 ? 99 : documentCode - 32;
}

}  // namespace

class TestWorkingDay : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    QTemporaryDir folder_;
    IpraGeneratorOptions options_;
    std::unique_ptr<TfMain> window_;
    // The two IPRAs of the day: X goes to the hospital through the proposal and gets the
    // events, Y is assigned by hand.
    GeneratedIpra x_, y_;
    int xId_ = 0, yId_ = 0;
    TypeChoice second_{};
    QDate doneDate_;
    int typedEvent_ = 0, secondEvent_ = 0;
    QList<int> prescribed_;  // X's prescribed groups
    // What the last import process left, filled by the lambda in the night step; status is -1
    // until a run has finished.
    struct {
        int status = -1;
        QString out, err;
    } lastRun_;

    // Starts the program afresh: the data module with its connection, the login dialog
    // signed in with a demo login, then the main window.
    void signIn(const QString& login, const QString& password, int level) {
        window_.reset();
        dm_.reset();
        curOrg.reset();
        dm_ = std::make_unique<Tdm>(deskSettings());
        TfLogin dialog(*dm_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.eLogin, login);
        QTest::keyClicks(dialog.ePassw, password);
        QTest::mouseClick(dialog.bbOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(curOrg);
        QCOMPARE(int(curOrg->lvl), level);
        window_ = std::make_unique<TfMain>();
        window_->resize(1700, 1100);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void openTab(QWidget* page) {
        window_->pcMain->setCurrentWidget(page);
        QCOMPARE(window_->pcMain->currentWidget(), page);
    }
    OrgIpraPage& execution() { return *window_->tsOrgIpra; }
    EventEditor& editor() { return *execution().pEvnt; }
    QVariant sql(const QString& text) { return db_->scalar(text); }
    int ipraState(int id) {
        return sql(u"select state from kv_ipra_mo where id=%1"_qs.arg(id)).toInt();
    }
    int eventState(int id) {
        return sql(u"select state from k_evdt where id=%1"_qs.arg(id)).toInt();
    }
    int idOf(const GeneratedIpra& g) {
        return sql(u"select id from prg where mseid='%1'"_qs.arg(g.id)).toInt();
    }
    ExecutionPageUser user() { return ExecutionPageUser(execution()); }

    const SignInMode mode_ = qEnvironmentVariable("KORVEL_TEST_AUTH") == u"database"
                                 ? SignInMode::Database
                                 : SignInMode::Shared;
    // KORVEL_TEST_POOLER=session: every desk reaches the server through a pgbouncer in
    // session pooling, which hands a closed desk's server session to the next desk.
    std::unique_ptr<Pooler> pooler_;
    ConnectionSettings deskSettings() const {
        const ConnectionSettings s = db_->deskSettings(mode_);
        return pooler_ ? pooler_->through(s) : s;
    }
    // The database account a login's statements arrive as.
    QString accountOf(const QString& login) const {
        return mode_ == SignInMode::Shared ? qEnvironmentVariable("KORVEL_APP_USER") : login;
    }
    // Audit rows of one table and operation written by the login, with its account, since
    // the row `after`; `where` narrows them further.
    int audited(const QString& table, const QString& op, const QString& login,
                const QString& where = u"true"_qs) {
        return sql(u"select count(*) from k_audit where id > %1 and tbl='%2' and op='%3' and "
                   "login='%4' and db_user='%5' and (%6)"_qs.arg(auditMark_)
                       .arg(table, op, login, accountOf(login), where))
            .toInt();
    }
    // Nothing but what `expected` counts was written since the last step.
    void auditStepEnds(int expected) {
        const int written =
            sql(u"select count(*) from k_audit where id > %1"_qs.arg(auditMark_)).toInt();
        QCOMPARE(written, expected);
        auditMark_ = sql(u"select coalesce(max(id), 0) from k_audit"_qs).toLongLong();
    }
    qint64 auditMark_ = 0;

    // The program from the command line as a scheduler runs it, signed in as the login: in
    // shared mode with the login's password in the environment, in database mode with the
    // login's role and its password in a password file (as ~/.pgpass) in `dir`.
    void runKorvel(const QString& login, const QString& password, const QStringList& args,
                   const QString& dir) {
        const QString pgpass = dir + u"/pgpass"_qs;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const ConnectionSettings s = deskSettings();
        env.insert(u"KORVEL_DSN"_qs, s.dataSource);
        env.insert(u"KORVEL_SETTINGS"_qs, dir + u"/none.ini"_qs);
        env.remove(u"KORVEL_LOGIN"_qs);
        env.remove(u"KORVEL_LOGIN_PASSWORD"_qs);
        env.remove(u"KORVEL_PASSWORD"_qs);
        if (mode_ == SignInMode::Shared) {
            env.insert(u"KORVEL_AUTH"_qs, u"shared"_qs);
            env.insert(u"KORVEL_USER"_qs, s.user);
            env.insert(u"KORVEL_PASSWORD"_qs, s.password);
            env.insert(u"KORVEL_LOGIN"_qs, login);
            env.insert(u"KORVEL_LOGIN_PASSWORD"_qs, password);
        } else {
            QFile f(pgpass);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            f.write(u"*:*:*:%1:%2\n"_qs.arg(login, password).toUtf8());
            f.close();
            env.insert(u"KORVEL_AUTH"_qs, u"database"_qs);
            env.insert(u"KORVEL_USER"_qs, login);
            env.insert(u"PGPASSFILE"_qs, pgpass);
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVEL_PROGRAM), args);
        QVERIFY(p.waitForFinished(120000));
        lastRun_ = {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                    QString::fromUtf8(p.readAllStandardError())};
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        if (qEnvironmentVariable("KORVEL_TEST_POOLER") == u"session")
            pooler_ = std::make_unique<Pooler>(Pooler::Mode::Session);
        dm_ = std::make_unique<Tdm>(db_->settings());
        QVERIFY(folder_.isValid());
        // Eight documents naming two senders: enough for one of each kind the day needs.
        options_.seed = 2;
        options_.senderCount = 2;
        // Dated around the real today, so that some IPRAs are neither near nor past their end.
        options_.today = QDate::currentDate();
        QCOMPARE(WriteIpraFolder(folder_.path(), 8, options_).size(), 8);
        bool haveX = false, haveY = false;
        for (int i = 0; i < 8; ++i) {
            const GeneratedIpra g = GenerateIpra(i, options_);
            // End dates far ahead, so the rows show their state colours.
            if (g.endDate.isValid() && (g.endDate < QDate::currentDate() ||
                                        WholeMonthsBetween(dayOfDate(g.endDate), Today()) <= 3))
                continue;
            const bool hasType2 = g.groups.front().typeId == 34;
            if (!haveX && g.senderName == GeneratedSenderName(1) && hasType2 &&
                g.groups.size() > 1) {
                x_ = g;
                haveX = true;
            } else if (!haveY && g.senderName == GeneratedSenderName(0)) {
                y_ = g;
                haveY = true;
            }
        }
        QVERIFY2(haveX && haveY, "the generated folder lacks the IPRAs the day needs");
        for (const TypeChoice& t : kSecondTypes)
            if (storedType(x_.groups[1].typeId) == t.type)
                second_ = t;
        const GeneratedGroup& g2 = x_.groups.front();
        doneDate_ = std::max(g2.periodFrom, x_.issueDate);
    }
    void cleanupTestCase() {
        window_.reset();
        dm_.reset();
        db_.reset();
    }

    void coordinatorImportsAndHarvests() {
        signIn(u"ADMIN"_qs, u"DEMO10"_qs, 10);
        QCOMPARE(window_->pcMain->currentWidget(), window_->tsDistribute);
        openTab(window_->tsTools);
        DialogScript script;
        script.chooseFolder(folder_.path());
        click(window_->tsTools->bLoadXML);
        script.chooseFolder(folder_.path());
        click(window_->tsTools->bLoadRealNames);
        QCOMPARE(script.unanswered(), 0);
        QCOMPARE(script.texts(DialogScript::Kind::Refusal), QStringList{});
        QCOMPARE(db_->count(u"prg"_qs), 8);
        QCOMPARE(
            sql(u"select count(*) from kv_ipra_mo where resp_mo_id is null and state=1"_qs).toInt(),
            8);
        QCOMPARE(db_->count(u"k_mo_names"_qs), 2);
        QCOMPARE(sql(u"select count(*) from k_mo_names where tid is null"_qs).toInt(), 2);
        xId_ = idOf(x_);
        yId_ = idOf(y_);
        QVERIFY(xId_ > 0 && yId_ > 0);
        // The distribution list now shows every new IPRA in the colour of the undistributed.
        openTab(window_->tsDistribute);
        DbGrid* list = window_->tsDistribute->dbgDistrIpra;
        QCOMPARE(list->model()->rowCount(), 8);
        QCOMPARE(rowColour(list, rowOf(list, u"id"_qs, yId_)), kUndistributed);
        QCOMPARE(audited(u"k_ipra_mo"_qs, u"INSERT"_qs, u"ADMIN"_qs), 8);
        QCOMPARE(audited(u"k_mo_names"_qs, u"INSERT"_qs, u"ADMIN"_qs), 2);
        // The journal says who ran them by the program's login, not the server's role.
        QCOMPARE(sql(u"select string_agg(login, ',') from k_import_run"_qs).toString(),
                 u"ADMIN,ADMIN"_qs);
        auditStepEnds(10);
    }

    void coordinatorAcceptsOneNameAndMatchesTheOther() {
        openTab(window_->tsNames);
        NamesPage& names = *window_->tsNames;
        DialogScript script;
        clickRow(names.dbgEmpTNames, u"rname"_qs, GeneratedSenderName(0));
        script.answerYes();
        click(names.bSetEvalName);
        clickRow(names.dbgEmpTNames, u"rname"_qs, GeneratedSenderName(1));
        clickRow(names.dbgRnames, u"tname"_qs, kHospital);
        script.answerYes();
        click(names.bSetTName);
        QCOMPARE(
            script.texts(),
            (QStringList{
                u"Принять наименование как есть? Оно войдёт в справочник под № 0 и ответственной организацией предлагаться не будет."_qs,
                u"Установить соответствие со справочником?"_qs}));
        QCOMPARE(sql(u"select tid from k_mo_names where rname='%1'"_qs.arg(GeneratedSenderName(0)))
                     .toInt(),
                 0);
        QCOMPARE(sql(u"select tid from k_mo_names where rname='%1'"_qs.arg(GeneratedSenderName(1)))
                     .toInt(),
                 2);
        QCOMPARE(
            sql(u"select trim(ch_send_mo) from kv_ipra_mo where id=%1"_qs.arg(xId_)).toString(),
            kHospital);
        QCOMPARE(names.dbgEmpTNames->model()->rowCount(), 0);
        QCOMPARE(audited(u"k_mo_names"_qs, u"UPDATE"_qs, u"ADMIN"_qs,
                         u"old->>'tid' is null and new->>'tid' in ('0', '2')"_qs),
                 2);
        auditStepEnds(2);
    }

    void distributorAssignsThroughTheProposalAndByHand() {
        signIn(u"DISTR"_qs, u"DEMO5"_qs, 5);
        DistributePage& d = *window_->tsDistribute;
        QCOMPARE(window_->pcMain->currentWidget(), &d);
        DialogScript script;
        // X: its sender is matched to the hospital, which is proposed.
        clickRow(d.dbgDistrIpra, u"id"_qs, xId_);
        QCOMPARE(d.cbRespMOlist->currentText(), kHospital);
        script.answerYes();
        click(d.bSetRespMo);
        // Y: its sender was accepted unchanged, so nothing is proposed; picked by hand.
        clickRow(d.dbgDistrIpra, u"id"_qs, yId_);
        QCOMPARE(d.cbRespMOlist->currentIndex(), -1);
        QVERIFY(!d.bSetRespMo->isEnabled());
        pick(d.cbRespMOlist, kHospital);
        script.answerYes();
        click(d.bSetRespMo);
        // Each question names the IPRA and the organisation.
        QCOMPARE(script.texts().size(), 2);
        for (int i : {0, 1}) {
            const int id = i == 0 ? xId_ : yId_;
            const QString number =
                sql(u"select prgnum from prg where id=%1"_qs.arg(id)).toString().trimmed();
            const QString q = script.texts()[i];
            QVERIFY2(q.startsWith(u"Назначить ИПРА %1 ("_qs.arg(number)) &&
                         q.endsWith(u") организации «%1»?"_qs.arg(kHospital)),
                     qPrintable(q));
        }
        for (int id : {xId_, yId_}) {
            QCOMPARE(sql(u"select resp_mo_id from k_ipra_mo where prgid=%1"_qs.arg(id)).toInt(), 2);
            QCOMPARE(sql(u"select resp_mo from k_ipra_mo where prgid=%1"_qs.arg(id)).toString(),
                     kHospital);
            QCOMPARE(ipraState(id), 1);
            QCOMPARE(rowOf(d.dbgDistrIpra, u"id"_qs, id), -1);  // left the undistributed list
        }
        QCOMPARE(d.dbgDistrIpra->model()->rowCount(), 6);
        // The rows left are undistributed, in state 1; those far ahead of their end (or
        // without one) in the colour of the undistributed.
        int far = 0;
        for (int r = 0; r < d.dbgDistrIpra->model()->rowCount(); ++r) {
            const QDate end = QDate::fromString(
                d.dbgDistrIpra->rawValue(r, u"strenddt"_qs).toString(), u"dd.MM.yyyy"_qs);
            if (end.isValid() && end.year() > 1899 &&
                (end < QDate::currentDate() ||
                 WholeMonthsBetween(dayOfDate(end), Today()) <= alertPeriod))
                continue;
            QCOMPARE(rowColour(d.dbgDistrIpra, r), kUndistributed);
            ++far;
        }
        QVERIFY(far > 0);
        QCOMPARE(audited(u"k_ipra_mo"_qs, u"UPDATE"_qs, u"DISTR"_qs,
                         u"new->>'resp_mo_id'='2' and row_id in (select id from k_ipra_mo where "
                         "prgid in (%1, %2))"_qs.arg(xId_)
                             .arg(yId_)),
                 2);
        auditStepEnds(2);
    }

    void organisationRecordsClosesAndSendsTwoTypes() {
        signIn(u"MO"_qs, u"DEMO0"_qs, 0);
        OrgIpraPage& page = execution();
        QCOMPARE(window_->pcMain->currentWidget(), &page);
        QCOMPARE(page.dbgOrgIpra->model()->rowCount(), 2);
        QCOMPARE(user().caseColour(xId_), kIpraNew);
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        QCOMPARE(page.CurrentCase->id, xId_);
        QVERIFY(page.pcEvnts->isTabVisible(0));
        QVERIFY(page.pcEvnts->isTabVisible(PageOfType(second_.type)));
        DialogScript script;

        // Type 2, subtype 4: the name is typed and goes into the dictionary.
        user().pickSubtype(2, 4);
        user().clickAddRow(2);
        QVERIFY(editor().chbEvMan->isChecked());
        QCOMPARE(editor().cbEvExecut->currentText(), u"ГБ № 1"_qs);
        typeInto(editor().cbEvName->lineEdit(), kTypedName);
        script.answerYes();
        click(editor().spbEvName);
        user().typeDate(doneDate_);
        pick(editor().cbEvRes, u"Выполнено"_qs);
        script.answerYes();
        click(editor().bEvEnd);
        QVERIFY(!editor().isOpen());
        typedEvent_ =
            sql(u"select id from k_evdt where prgid=%1 and typeid=2"_qs.arg(xId_)).toInt();
        QCOMPARE(sql(u"select concat_ws('|', stypeid, name, dicid, exid, resid, dt, state) from "
                     "k_evdt where id=%1"_qs.arg(typedEvent_))
                     .toString(),
                 u"4|%1|0|2|1|%2|2"_qs.arg(kTypedName, doneDate_.toString(Qt::ISODate)));
        const int entry = sql(u"select id from rhb_dic where name='%1'"_qs.arg(kTypedName)).toInt();
        QCOMPARE(sql(u"select count(*) from k_ev_dic where type=2 and subtype=4 and evnt=%1"_qs.arg(
                         entry))
                     .toInt(),
                 1);

        // The second type: a name from the dictionary.
        user().pickSubtype(second_.type, second_.subtype);
        user().clickAddRow(second_.type);
        QVERIFY(!editor().chbEvMan->isChecked());
        pick(editor().cbEvName, second_.name);
        const GeneratedGroup& g = x_.groups[1];
        user().typeDate(std::max(g.periodFrom, x_.issueDate));
        pick(editor().cbEvRes, u"Частично"_qs);
        script.answerYes();
        click(editor().bEvEnd);
        secondEvent_ = sql(u"select id from k_evdt where prgid=%1 and typeid=%2"_qs.arg(xId_).arg(
                               second_.type))
                           .toInt();
        QCOMPARE(
            sql(u"select concat_ws('|', stypeid, name, dicid, exid, resid, state) from k_evdt "
                "where id=%1"_qs.arg(secondEvent_))
                .toString(),
            u"%1||%2|2|2|2"_qs.arg(second_.subtype)
                .arg(
                    sql(u"select id from rhb_dic where shname='%1'"_qs.arg(second_.name)).toInt()));
        QCOMPARE(script.texts(), (QStringList{u"Добавить мероприятие в справочник?"_qs,
                                              u"Отправить мероприятие на проверку?"_qs,
                                              u"Отправить мероприятие на проверку?"_qs}));

        QCOMPARE(ipraState(xId_), 3);
        QCOMPARE(user().eventColour(second_.type, secondEvent_), kEventSent);
        user().pickSubtype(2, 4);
        QCOMPARE(user().eventColour(2, typedEvent_), kEventSent);
        QCOMPARE(user().caseColour(xId_), kIpraSent);
        QCOMPARE(user().caseColour(yId_), kIpraNew);
        QCOMPARE(audited(u"k_evdt"_qs, u"INSERT"_qs, u"MO"_qs,
                         u"new->>'state'='2' and (new->>'prgid')::integer=%1"_qs.arg(xId_)),
                 2);
        auditStepEnds(2);
    }

    void reviewerReturnsOneAndAcceptsTheOther() {
        signIn(u"REVIEW"_qs, u"DEMO8"_qs, 8);
        openTab(window_->tsOrgIpra);
        OrgIpraPage& page = execution();
        QCOMPARE(page.dbgOrgIpra->model()->rowCount(), 1);  // Y sent nothing
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        DialogScript script;
        user().clickEventCell(2, user().eventRow(2, typedEvent_));
        QCOMPARE(editor().bEvSave->text(), u"Отклонить"_qs);
        QVERIFY(editor().isEditable());
        script.answerYes();
        script.typeText(u"Дата не совпадает с выпиской"_qs);  // «Отклонить» asks why
        click(editor().bEvSave);
        user().clickEventCell(second_.type, user().eventRow(second_.type, secondEvent_));
        QCOMPARE(editor().bEvEnd->text(), u"Принять"_qs);
        script.answerYes();
        click(editor().bEvEnd);
        QCOMPARE(script.texts(), (QStringList{u"Вернуть мероприятие организации?"_qs,
                                              u"Причина возврата"_qs, u"Принять мероприятие?"_qs}));
        QCOMPARE(
            sql(u"select concat_ws('|', evid, reason, login) from k_return where prgid=%1"_qs.arg(
                    xId_))
                .toString(),
            u"%1|Дата не совпадает с выпиской|REVIEW"_qs.arg(typedEvent_));
        QCOMPARE(eventState(typedEvent_), 1);
        QCOMPARE(eventState(secondEvent_), 3);
        QCOMPARE(ipraState(xId_), 2);
        QCOMPARE(user().eventColour(2, typedEvent_), kEventReturned);
        QCOMPARE(user().eventColour(second_.type, secondEvent_), kEventAccepted);
        QCOMPARE(user().caseColour(xId_), kIpraReturned);
        QCOMPARE(
            audited(u"k_evdt"_qs, u"UPDATE"_qs, u"REVIEW"_qs,
                    u"row_id=%1 and old->>'state'='2' and new->>'state'='1'"_qs.arg(typedEvent_)),
            1);
        QCOMPARE(
            audited(u"k_evdt"_qs, u"UPDATE"_qs, u"REVIEW"_qs,
                    u"row_id=%1 and old->>'state'='2' and new->>'state'='3'"_qs.arg(secondEvent_)),
            1);
        QCOMPARE(audited(u"k_return"_qs, u"INSERT"_qs, u"REVIEW"_qs,
                         u"(new->>'evid')::integer=%1"_qs.arg(typedEvent_)),
                 1);
        auditStepEnds(3);
    }

    void organisationFixesAndResendsTheReturnedOne() {
        signIn(u"MO"_qs, u"DEMO0"_qs, 0);
        OrgIpraPage& page = execution();
        QCOMPARE(user().caseColour(xId_), kIpraReturned);
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        DialogScript script;
        // The accepted one can only be looked at.
        user().clickEventCell(second_.type, user().eventRow(second_.type, secondEvent_));
        QVERIFY(!editor().isEditable());
        click(editor().bEvCanc);
        // The reason of the return is the organisation's to see, beside its own note.
        QVERIFY(execution()
                    .gridOfType(2)
                    ->returnHint(user().eventRow(2, typedEvent_))
                    .endsWith(u"REVIEW: Дата не совпадает с выпиской"_qs));
        user().clickEventCell(2, user().eventRow(2, typedEvent_));
        QVERIFY(editor().isEditable());
        QCOMPARE(editor().lEvReturn->text(),
                 execution().gridOfType(2)->returnHint(user().eventRow(2, typedEvent_)));
        QCOMPARE(editor().cbEvName->currentText(), kTypedName);
        user().typeDate(doneDate_.addDays(1));
        typeInto(editor().mEvNote, u"Дата исправлена"_qs);
        script.answerYes();
        click(editor().bEvEnd);
        QCOMPARE(script.texts(), QStringList{u"Отправить мероприятие на проверку?"_qs});
        QCOMPARE(eventState(typedEvent_), 2);
        QCOMPARE(sql(u"select concat_ws('|', dt, note) from k_evdt where id=%1"_qs.arg(typedEvent_))
                     .toString(),
                 u"%1|Дата исправлена"_qs.arg(doneDate_.addDays(1).toString(Qt::ISODate)));
        QCOMPARE(ipraState(xId_), 3);
        QCOMPARE(user().eventColour(2, typedEvent_), kEventSent);
        QCOMPARE(user().caseColour(xId_), kIpraSent);
        QCOMPARE(audited(u"k_evdt"_qs, u"UPDATE"_qs, u"MO"_qs,
                         u"row_id=%1 and old->>'state'='1' and new->>'state'='2' and "
                         "new->>'note'='Дата исправлена'"_qs.arg(typedEvent_)),
                 1);
        auditStepEnds(1);
    }

    void reviewerAcceptsTheResentOne() {
        signIn(u"REVIEW"_qs, u"DEMO8"_qs, 8);
        openTab(window_->tsOrgIpra);
        OrgIpraPage& page = execution();
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        DialogScript script;
        user().clickEventCell(2, user().eventRow(2, typedEvent_));
        script.answerYes();
        click(editor().bEvEnd);
        QCOMPARE(script.texts(), QStringList{u"Принять мероприятие?"_qs});
        QCOMPARE(eventState(typedEvent_), 3);
        QCOMPARE(eventState(secondEvent_), 3);
        QCOMPARE(ipraState(xId_), 4);
        QCOMPARE(ipraState(yId_), 1);
        QCOMPARE(user().eventColour(2, typedEvent_), kEventAccepted);
        QCOMPARE(user().caseColour(xId_), kIpraAccepted);
        QCOMPARE(
            audited(u"k_evdt"_qs, u"UPDATE"_qs, u"REVIEW"_qs,
                    u"row_id=%1 and old->>'state'='2' and new->>'state'='3'"_qs.arg(typedEvent_)),
            1);
        auditStepEnds(1);
        window_.reset();
        dm_.reset();
    }

    // At night the scheduler imports the files that came in, as the reviewer's login:
    // in shared mode with the login's password in the environment, in database mode with
    // the login's role and its password in a password file (as ~/.pgpass).
    void schedulerImportsAtNightAsALoginOfLevelEight() {
        QTemporaryDir night;
        IpraGeneratorOptions more = options_;
        more.seed = 11;
        QCOMPARE(WriteIpraFolder(night.path(), 3, more).size(), 3);
        auto run = [&](const QString& login, const QString& password) {
            runKorvel(login, password, {u"import"_qs, night.path()}, night.path());
        };
        // The organisation's own login has no import page: refused, nothing stored.
        run(u"MO"_qs, u"DEMO0"_qs);
        QCOMPARE(lastRun_.status, 1);
        QVERIFY2(lastRun_.err.contains(u"Уровень доступа 0"_qs), qPrintable(lastRun_.err));
        run(u"REVIEW"_qs, u"WRONG"_qs);
        QCOMPARE(lastRun_.status, 1);
        QCOMPARE(db_->count(u"prg"_qs), 8);
        run(u"REVIEW"_qs, u"DEMO8"_qs);
        QVERIFY2(lastRun_.status == 0, qPrintable(lastRun_.err));
        QVERIFY(lastRun_.out.contains(u"Загружено новых записей - 3\n"_qs));
        QCOMPARE(db_->count(u"prg"_qs), 11);
        QCOMPARE(audited(u"k_ipra_mo"_qs, u"INSERT"_qs, u"REVIEW"_qs), 3);
        auditStepEnds(3);
    }

    // The next day the organisation records what came of each prescribed group of X and the
    // outcome in the results panel, and sends them to the reviewer.
    void organisationEntersResultsAndTheOutcome() {
        signIn(u"MO"_qs, u"DEMO0"_qs, 0);
        OrgIpraPage& page = execution();
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        const QStringList types =
            sql(u"select string_agg(typeid::text, ',' order by typeid) from k_ipra_evnt where "
                "prgid=%1 and need"_qs.arg(xId_))
                .toString()
                .split(u',');
        QVERIFY(types.contains(u"2"_qs) && types.contains(QString::number(second_.type)));
        prescribed_.clear();
        for (const QString& t : types)
            prescribed_.append(t.toInt());
        ResultsPanel& results = *page.pResults;
        QVERIFY(results.isVisible());
        DialogScript script;  // nothing asked
        for (int type : std::as_const(prescribed_)) {
            page.pcEvnts->setCurrentIndex(PageOfType(type));
            // The groups with an accepted event were carried out; the others the person did
            // not apply for.
            const bool done = type == 2 || type == second_.type;
            pick(results.cbGrpRes, done ? u"Выполнено"_qs : u"Не обратился"_qs);
            typeDateInto(results.dtGrpRes, doneDate_.addDays(2));
            click(results.bGrpEnd);
            QCOMPARE(results.lGrpState->text(), u"Отправлено"_qs);
        }
        pick(results.cbRecover, u"частичное"_qs);
        pick(results.cbCompens, u"положительные результаты отсутствуют"_qs);
        typeInto(results.eOutNote, u"Наблюдение продолжается"_qs);
        click(results.bOutEnd);
        QCOMPARE(script.texts(), QStringList{});
        QCOMPARE(sql(u"select count(*) from k_group_result where prgid=%1 and state=2"_qs.arg(xId_))
                     .toInt(),
                 prescribed_.size());
        QCOMPARE(
            sql(u"select concat_ws('|', o.recover, o.compens, o.note, o.state, m.recover, "
                "m.compens) from k_outcome o join k_ipra_mo m using (prgid) where prgid=%1"_qs.arg(
                    xId_))
                .toString(),
            u"частичное|отсутствуют|Наблюдение продолжается|2|частичное|отсутствуют"_qs);
        QCOMPARE(audited(u"k_group_result"_qs, u"INSERT"_qs, u"MO"_qs, u"new->>'state'='2'"_qs),
                 prescribed_.size());
        QCOMPARE(audited(u"k_outcome"_qs, u"INSERT"_qs, u"MO"_qs), 1);
        auditStepEnds(int(prescribed_.size()) + 2);  // and the outcome's copy in k_ipra_mo
    }

    // The reviewer returns the first group's result with a reason and accepts the rest.
    void reviewerReturnsOneResultAndAcceptsTheRest() {
        signIn(u"REVIEW"_qs, u"DEMO8"_qs, 8);
        openTab(window_->tsOrgIpra);
        OrgIpraPage& page = execution();
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        ResultsPanel& results = *page.pResults;
        DialogScript script;
        for (int type : std::as_const(prescribed_)) {
            page.pcEvnts->setCurrentIndex(PageOfType(type));
            if (type == 2) {
                QCOMPARE(results.bGrpSave->text(), u"Отклонить"_qs);
                script.typeText(u"Нет даты выписки"_qs);
                click(results.bGrpSave);
                QCOMPARE(results.lGrpState->text(), u"Возвращено"_qs);
            } else {
                click(results.bGrpEnd);
                QCOMPARE(results.lGrpState->text(), u"Принято"_qs);
            }
        }
        click(results.bOutEnd);
        QCOMPARE(script.texts(), QStringList{u"Причина возврата"_qs});
        QCOMPARE(sql(u"select concat_ws('|', typeid, evid, reason, login) from k_return where "
                     "prgid=%1 and evid is null"_qs.arg(xId_))
                     .toString(),
                 u"2|Нет даты выписки|REVIEW"_qs);
        QCOMPARE(sql(u"select state from k_outcome where prgid=%1"_qs.arg(xId_)).toInt(), 3);
        QCOMPARE(audited(u"k_return"_qs, u"INSERT"_qs, u"REVIEW"_qs), 1);
        // Not ready while one result is returned.
        QCOMPARE(sql(u"select count(*) from kv_bureau_ready where prgid=%1"_qs.arg(xId_)).toInt(),
                 0);
        auditStepEnds(int(prescribed_.size()) + 2);
    }

    // The organisation sees why, in the panel, and sends the result again.
    void organisationSeesTheReasonAndResends() {
        signIn(u"MO"_qs, u"DEMO0"_qs, 0);
        OrgIpraPage& page = execution();
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        ResultsPanel& results = *page.pResults;
        page.pcEvnts->setCurrentIndex(PageOfType(2));
        QVERIFY(results.lGrpReturn->isVisible());
        QVERIFY2(results.lGrpReturn->text().endsWith(u"REVIEW: Нет даты выписки"_qs),
                 qPrintable(results.lGrpReturn->text()));
        typeInto(results.eGrpNote, u"Выписка от %1"_qs.arg(doneDate_.toString(u"dd.MM.yyyy"_qs)));
        DialogScript script;  // nothing asked
        click(results.bGrpEnd);
        QCOMPARE(script.texts(), QStringList{});
        QCOMPARE(sql(u"select concat_ws('|', state, note) from k_group_result where prgid=%1 and "
                     "typeid=2"_qs.arg(xId_))
                     .toString(),
                 u"2|Выписка от %1"_qs.arg(doneDate_.toString(u"dd.MM.yyyy"_qs)));
        // The reason stays with the return.
        QVERIFY(results.lGrpReturn->text().endsWith(u"REVIEW: Нет даты выписки"_qs));
        QCOMPARE(audited(u"k_group_result"_qs, u"UPDATE"_qs, u"MO"_qs,
                         u"old->>'state'='1' and new->>'state'='2'"_qs),
                 1);
        auditStepEnds(1);
    }

    // The reviewer accepts it: X is ready, in «К отправке в бюро»; the bureau's document shows
    // what the database holds; the reviewer marks it sent and it leaves the list.
    void reviewerAcceptsAndMarksTheReportSent() {
        signIn(u"REVIEW"_qs, u"DEMO8"_qs, 8);
        openTab(window_->tsOrgIpra);
        OrgIpraPage& page = execution();
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        page.pcEvnts->setCurrentIndex(PageOfType(2));
        click(page.pResults->bGrpEnd);
        QCOMPARE(page.pResults->lGrpState->text(), u"Принято"_qs);
        QVERIFY(!page.bMarkSent->isEnabled());
        click(page.workOrg->bWorkList[size_t(WorkList::ReadyForBureau)]);
        QCOMPARE(page.dbgOrgIpra->model()->rowCount(), 1);
        QCOMPARE(page.dbgOrgIpra->rawValue(0, u"id"_qs).toInt(), xId_);
        QCOMPARE(page.dbgOrgIpra->rawValue(0, u"bureau_text"_qs).toString(), u"к отправке"_qs);
        QTRY_COMPARE(page.workOrg->bWorkList[size_t(WorkList::ReadyForBureau)]->text(),
                     u"К отправке в бюро (1)"_qs);
        // The row keeps its state's colour.
        QCOMPARE(user().caseColour(xId_), kIpraAccepted);

        // The document for the bureau, as the scheduler writes it.
        QTemporaryDir out;
        const QString day = x_.issueDate.toString(Qt::ISODate);
        runKorvel(u"REVIEW"_qs, u"DEMO8"_qs,
                  {u"report"_qs, u"bureau"_qs, u"--from"_qs, day, u"--to"_qs, day, u"--format"_qs,
                   u"xml"_qs, u"--out"_qs, out.path() + u"/xml"_qs},
                  out.path());
        QVERIFY2(lastRun_.status == 0, qPrintable(lastRun_.err));
        const QStringList files = QDir(out.path() + u"/xml"_qs).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile xml(out.path() + u"/xml/"_qs + files.first());
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QString document = QString::fromUtf8(xml.readAll());
        QStringList held{sql(u"select btrim(prgnum) from prg where id=%1"_qs.arg(xId_)).toString(),
                         u"Наблюдение продолжается"_qs, kTypedName,
                         u"Выписка от %1"_qs.arg(doneDate_.toString(u"dd.MM.yyyy"_qs))};
        if (prescribed_.size() > 2)
            held << sql(u"select name from k_result_reason where id=1"_qs).toString();
        for (const QString& text : std::as_const(held))
            QVERIFY2(document.contains(text), qPrintable(text));
        QCOMPARE(sql(u"select count(*) from k_bureau_sent where prgid=%1 and sent_version is "
                     "not null"_qs.arg(xId_))
                     .toInt(),
                 0);  // writing it marks nothing

        DialogScript script;
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        QVERIFY(page.bMarkSent->isVisible());
        script.answerYes();
        click(page.bMarkSent);
        QCOMPARE(script.texts(),
                 QStringList{u"Отметить сведения ИПРА № %1 как отправленные в бюро?"_qs.arg(
                     sql(u"select btrim(prgnum) from prg where id=%1"_qs.arg(xId_)).toString())});
        QCOMPARE(sql(u"select concat_ws('|', sent_version = version, login, sent_at::date = "
                     "current_date) from k_bureau_sent where prgid=%1"_qs.arg(xId_))
                     .toString(),
                 u"t|REVIEW|t"_qs);
        QCOMPARE(rowOf(page.dbgOrgIpra, u"id"_qs, xId_), -1);
        QTRY_COMPARE(page.workOrg->bWorkList[size_t(WorkList::ReadyForBureau)]->text(),
                     u"К отправке в бюро (0)"_qs);
        // On the whole list it says so.
        click(page.workOrg->bWorkList[size_t(WorkList::ReadyForBureau)]);
        QCOMPARE(
            page.dbgOrgIpra->rawValue(rowOf(page.dbgOrgIpra, u"id"_qs, xId_), u"bureau_text"_qs)
                .toString(),
            u"отправлено"_qs);
        QCOMPARE(audited(u"k_group_result"_qs, u"UPDATE"_qs, u"REVIEW"_qs,
                         u"old->>'state'='2' and new->>'state'='3'"_qs),
                 1);
        QCOMPARE(
            audited(u"k_bureau_sent"_qs, u"UPDATE"_qs, u"REVIEW"_qs,
                    u"(new->>'prgid')::integer=%1 and old->>'sent_version' is null"_qs.arg(xId_)),
            1);
        auditStepEnds(2);
    }

    // After sending, the organisation records one more event of the first group and the
    // reviewer accepts it: X is «изменено после отправки» and back in «К отправке в бюро»;
    // the scheduler writes its document again and marks it sent, which clears the mark.
    void aChangeAfterSendingBringsItBack() {
        signIn(u"MO"_qs, u"DEMO0"_qs, 0);
        OrgIpraPage& page = execution();
        clickRow(page.dbgOrgIpra, u"id"_qs, xId_);
        DialogScript script;
        user().pickSubtype(second_.type, second_.subtype);
        user().clickAddRow(second_.type);
        pick(editor().cbEvName, second_.name);
        user().typeDate(std::max(x_.groups[1].periodFrom, x_.issueDate));
        pick(editor().cbEvRes, u"Выполнено"_qs);
        script.answerYes();
        click(editor().bEvEnd);
        const int more = sql(u"select max(id) from k_evdt where prgid=%1"_qs.arg(xId_)).toInt();
        QCOMPARE(eventState(more), 2);
        // Sent to the reviewer is no change of what the bureau has.
        QCOMPARE(sql(u"select changed from kv_bureau_sent where prgid=%1"_qs.arg(xId_)).toBool(),
                 false);

        signIn(u"REVIEW"_qs, u"DEMO8"_qs, 8);
        openTab(window_->tsOrgIpra);
        OrgIpraPage& review = execution();
        clickRow(review.dbgOrgIpra, u"id"_qs, xId_);
        user().clickEventCell(second_.type, user().eventRow(second_.type, more));
        script.answerYes();
        click(editor().bEvEnd);
        QCOMPARE(eventState(more), 3);
        QCOMPARE(sql(u"select changed from kv_bureau_sent where prgid=%1"_qs.arg(xId_)).toBool(),
                 true);
        click(review.workOrg->bWorkList[size_t(WorkList::ReadyForBureau)]);
        QCOMPARE(rowOf(review.dbgOrgIpra, u"id"_qs, xId_), 0);
        QCOMPARE(review.dbgOrgIpra->rawValue(0, u"bureau_text"_qs).toString(),
                 u"изменено после отправки"_qs);
        QCOMPARE(user().caseColour(xId_), kIpraAccepted);

        QTemporaryDir out;
        const QString day = x_.issueDate.toString(Qt::ISODate);
        runKorvel(u"REVIEW"_qs, u"DEMO8"_qs,
                  {u"report"_qs, u"bureau"_qs, u"--from"_qs, day, u"--to"_qs, day, u"--format"_qs,
                   u"xml"_qs, u"--out"_qs, out.path() + u"/xml"_qs, u"--mark-sent"_qs},
                  out.path());
        QVERIFY2(lastRun_.status == 0, qPrintable(lastRun_.err));
        QVERIFY2(lastRun_.out.contains(u"Отмечено как отправленные: 1\n"_qs),
                 qPrintable(lastRun_.out));
        QCOMPARE(sql(u"select changed from kv_bureau_sent where prgid=%1"_qs.arg(xId_)).toBool(),
                 false);
        QCOMPARE(audited(u"k_evdt"_qs, u"INSERT"_qs, u"MO"_qs), 1);
        QCOMPARE(audited(u"k_evdt"_qs, u"UPDATE"_qs, u"REVIEW"_qs), 1);
        QCOMPARE(audited(u"k_bureau_sent"_qs, u"UPDATE"_qs, u"REVIEW"_qs), 1);
        auditStepEnds(3);
        window_.reset();
        dm_.reset();
    }
};

// The widgets need a QApplication, which this macro creates; the data module tests get by without
// a GUI.
QTEST_MAIN(TestWorkingDay)
#include "test_working_day.moc"
