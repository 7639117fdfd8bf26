// The result of a prescribed group and the outcome of an IPRA on the execution page: the
// organisation records and sends them, the reviewer returns them with a reason (which the
// organisation then sees) or accepts them; «Выполнено» needs an accepted event; a missing
// choice is refused before anything is written.
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/orgipra_fixture.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/orgipra/result_reasons_dialog.h"
#include "pages/orgipra/results_panel.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace korvel;
using korvel::test::OrgIpraFixture;

// Plays both sides of the exchange on one shared fixture: a test reopens the page at level 0 as
// the organisation, 8 as the reviewer or 10 for full access, then reads the stored row back as
// text. The state in that row tells the progress: 0 saved, 2 sent, 1 returned, 3 accepted.
class TestResultsPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<OrgIpraFixture> f_;
    // Incremented before use, so the tests get organisations 20, 21 and 22 and do not see each
    // other's cases. The reviewer signs in as 7, outside that range.
    int org_ = 19;

    // Looked up on each call instead of being kept, so it follows the page the fixture holds after
    // a reopening.
    ResultsPanel& panel() { return *f_->page().pResults; }
    void press(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Gives type, done, reason, date, note and state joined by bars, or "-" when no row exists.
    // For example "99|f|1|2020-12-01|звонили дважды|0" is group 99, not done, for reason 1, saved
    // but not sent. concat_ws leaves out nulls, so a missing reason or date shortens the text.
    QString result(int prgId) {
        return f_->db()
            .scalar(
                u"select coalesce(string_agg(concat_ws('|', typeid, done, reason_id, dt, "
                "note, state), ';'), '-') from k_group_result where prgid=%1"_qs.arg(prgId))
            .toString();
    }
    // The last two fields come from the case row k_ipra_mo, not from k_outcome, so one string
    // shows both the outcome and its copy on the case. Without an outcome the result is "-".
    QString outcome(int prgId) {
        return f_->db()
            .scalar(
                u"select coalesce((select concat_ws('|', o.recover, o.compens, o.note, "
                "o.state, m.recover, m.compens) from k_outcome o join k_ipra_mo m using "
                "(prgid) where prgid=%1), '-')"_qs.arg(prgId))
            .toString();
    }
    // Changes role by reopening the page, then selects the case, since the panel shows the result
    // of the case clicked.
    void open(int org, int level, int prgId) {
        f_->openPage(org, level);
        f_->clickCase(prgId);
        QVERIFY(panel().isVisibleTo(&f_->page()));
    }

  private slots:
    void initTestCase() { f_ = std::make_unique<OrgIpraFixture>(); }
    void cleanupTestCase() { f_.reset(); }

    void theGroupResultGoesToTheReviewerAndBack() {
        const int org = ++org_;
        const int prgId = f_->caseFor(org, {u"99:2020-03-01:2020-12-31"_qs});
        f_->event(prgId, 99, 9, 2);  // sent: the reviewer's list holds the case
        open(org, 0, prgId);
        QCOMPARE(panel().bGrpEnd->text(), u"Отправить"_qs);
        // Nothing chosen: refused, nothing written.
        DialogScript script;
        press(panel().bGrpSave);
        QCOMPARE(script.texts(),
                 QStringList{u"Не указан результат: «Выполнено» или причина невыполнения"_qs});
        QCOMPARE(result(prgId), u"-"_qs);
        // «Выполнено» while no event of the group is accepted: the database refuses it.
        script.clear();
        // Index 0 is «Выполнено»; the reasons follow from index 1. The case's only event is sent,
        // not accepted, which is why the save below is refused.
        panel().cbGrpRes->setCurrentIndex(0);
        panel().dtGrpRes->setDay(dayOfDate(QDate(2020, 12, 1)));
        press(panel().bGrpSave);
        QCOMPARE(script.texts().size(), 1);
        QVERIFY2(script.texts().first().contains(u"требует хотя бы одного принятого"_qs),
                 qPrintable(script.texts().first()));
        QCOMPARE(result(prgId), u"-"_qs);
        // The person did not apply: saved, then sent.
        script.clear();
        panel().cbGrpRes->setCurrentIndex(panel().cbGrpRes->findText(u"Не обратился"_qs));
        panel().dtGrpRes->setDay(dayOfDate(QDate(2020, 12, 1)));
        panel().eGrpNote->setText(u"звонили дважды"_qs);
        press(panel().bGrpSave);
        QCOMPARE(result(prgId), u"99|f|1|2020-12-01|звонили дважды|0"_qs);
        press(panel().bGrpEnd);
        QCOMPARE(result(prgId), u"99|f|1|2020-12-01|звонили дважды|2"_qs);
        QCOMPARE(panel().lGrpState->text(), u"Отправлено"_qs);
        QVERIFY(!panel().bGrpSave->isEnabled());  // sent: the organisation only looks
        QVERIFY(script.texts().isEmpty());

        // The reviewer returns it with a reason.
        open(7, 8, prgId);
        // The two buttons change meaning with the role: bGrpSave saves for the organisation and
        // returns for the reviewer, bGrpEnd sends for the one and accepts for the other.
        QCOMPARE(panel().bGrpSave->text(), u"Отклонить"_qs);
        QCOMPARE(panel().bGrpEnd->text(), u"Принять"_qs);
        QVERIFY(!panel().cbGrpRes->isEnabled());
        // The answer must be queued before the press, because the prompt for the reason opens
        // during the click. The prompt's own caption is recorded among the texts.
        script.typeText(u"Нет отметки о звонке"_qs);
        press(panel().bGrpSave);
        QCOMPARE(script.texts(), QStringList{u"Причина возврата"_qs});
        QCOMPARE(result(prgId), u"99|f|1|2020-12-01|звонили дважды|1"_qs);

        // The organisation sees why, corrects and sends again; the reviewer accepts.
        open(org, 0, prgId);
        QVERIFY(panel().lGrpReturn->text().endsWith(u": Нет отметки о звонке"_qs));
        QVERIFY(panel().bGrpEnd->isEnabled());
        panel().eGrpNote->setText(u"звонили трижды"_qs);
        // Sending stores the edited fields too: no separate save is pressed, yet the changed note
        // is in the row checked below.
        press(panel().bGrpEnd);
        open(7, 8, prgId);
        // The return reason outlives the resending, so the reviewer can compare the correction
        // with what was asked for.
        QVERIFY(panel().lGrpReturn->text().endsWith(u": Нет отметки о звонке"_qs));
        press(panel().bGrpEnd);
        QCOMPARE(result(prgId), u"99|f|1|2020-12-01|звонили трижды|3"_qs);
        QCOMPARE(panel().lGrpState->text(), u"Принято"_qs);
        QVERIFY(!panel().bGrpEnd->isEnabled());
    }

    void theOutcomeReachesTheCaseRow() {
        const int org = ++org_;
        const int prgId = f_->caseFor(org, {u"99:2020-03-01:2020-12-31"_qs});
        f_->event(prgId, 99, 9, 2);
        open(org, 0, prgId);
        DialogScript script;
        // Only one of the two required choices is made, so sending must name the other and leave
        // no half-filled outcome behind.
        panel().cbRecover->setCurrentIndex(panel().cbRecover->findText(u"частичное"_qs));
        press(panel().bOutEnd);
        QCOMPARE(script.texts(), QStringList{u"Не указан результат достижения компенсации "
                                             "утраченных либо отсутствующих функций"_qs});
        QCOMPARE(outcome(prgId), u"-"_qs);
        script.clear();
        // The caption offered is longer than the value kept: «положительные результаты
        // отсутствуют» is stored as «отсутствуют».
        panel().cbCompens->setCurrentIndex(
            panel().cbCompens->findText(u"положительные результаты отсутствуют"_qs));
        panel().eOutNote->setText(u"итог года"_qs);
        press(panel().bOutEnd);
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(outcome(prgId), u"частичное|отсутствуют|итог года|2|частичное|отсутствуют"_qs);
        // Returned without a reason: refused, nothing written; then accepted.
        open(7, 8, prgId);
        // A reason of blanks counts as none. The row stays in state 2, so the reviewer can still
        // accept it afterwards.
        script.typeText(u"  "_qs);
        press(panel().bOutSave);
        QCOMPARE(script.texts(),
                 (QStringList{u"Причина возврата"_qs,
                              u"Не указана причина возврата: ничего не возвращено"_qs}));
        QCOMPARE(outcome(prgId), u"частичное|отсутствуют|итог года|2|частичное|отсутствуют"_qs);
        press(panel().bOutEnd);
        QCOMPARE(outcome(prgId), u"частичное|отсутствуют|итог года|3|частичное|отсутствуют"_qs);
    }

    // Full access keeps the reasons' dictionary; the others do not get it.
    void fullAccessKeepsTheReasons() {
        const int org = ++org_;
        const int prgId = f_->caseFor(org, {u"99:2020-03-01:2020-12-31"_qs});
        // Written straight to the table so that reason 2 is in use, which the refused deletion
        // further down depends on.
        f_->db().exec(
            u"insert into k_group_result (prgid, typeid, done, reason_id, dt) values "
            "(%1, 99, false, 2, '2020-12-01')"_qs.arg(prgId));
        open(org, 0, prgId);
        QVERIFY(!panel().bReasons->isVisibleTo(&panel()));
        // The handler itself refuses by returning null, so hiding the button is not the only
        // barrier below full access.
        QCOMPARE(panel().bReasonsClick(), nullptr);
        open(org, 10, prgId);
        QVERIFY(panel().bReasons->isVisibleTo(&panel()));
        ResultReasonsDialog* d = panel().bReasonsClick();
        QVERIFY(d);
        DialogScript script;
        const auto reasons = [this] {
            return f_->db()
                .scalar(u"select string_agg(name, ';' order by id) from k_result_reason"_qs)
                .toString();
        };
        // The seeded names are the baseline: adding must append exactly one name to them, and
        // deleting it must bring back the same text.
        const QString seeded = reasons();
        // Three attempts, one new row: the padded name is stored trimmed, the repeated one is
        // refused as a duplicate, and the blank one is refused as missing.
        d->eReason->setText(u"  Умер  "_qs);
        d->bAddClick();
        d->eReason->setText(u"Умер"_qs);
        d->bAddClick();  // once only
        d->eReason->setText(u"  "_qs);
        d->bAddClick();
        QCOMPARE(reasons(), seeded + u";Умер"_qs);
        // The reason a result names stays; the new one goes.
        d->lwReasons->setCurrentRow(1);
        // One queued answer serves one confirmation, so it is given again before the second
        // deletion.
        script.answerYes();
        d->bDeleteClick();
        d->lwReasons->setCurrentRow(d->lwReasons->count() - 1);
        script.answerYes();
        d->bDeleteClick();
        QCOMPARE(reasons(), seeded);
        // The messages in order: two from the refused additions, then question and refusal for the
        // reason in use, then the question for the new one, whose deletion needs no further
        // message.
        QCOMPARE(
            script.texts(),
            (QStringList{
                u"Такая причина уже есть в справочнике"_qs, u"Не указано название причины"_qs,
                u"Удалить причину «%1»?"_qs.arg(seeded.split(u';')[1]),
                u"Причина указана в результатах: не удалена"_qs, u"Удалить причину «Умер»?"_qs}));
        // A renamed reason is what the panel offers once the dictionary closes.
        d->lwReasons->setCurrentRow(0);
        d->eReason->setText(u"Не явился"_qs);
        d->bRenameClick();
        d->close();
        // Row 0 of the dictionary is item 1 of the panel's list, as item 0 is «Выполнено».
        QCOMPARE(panel().cbGrpRes->itemText(1), u"Не явился"_qs);
        // Restores the seeded name in the shared database; theGroupResultGoesToTheReviewerAndBack
        // finds this reason by its text.
        f_->db().exec(u"update k_result_reason set name='Не обратился' where id=1"_qs);
    }
};

QTEST_MAIN(TestResultsPanel)
#include "test_results_panel.moc"
