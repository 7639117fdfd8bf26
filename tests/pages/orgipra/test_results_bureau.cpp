// «Документ для бюро…» on the execution page's results panel: the document the preview is
// built from is the IPRA shown, as the database holds it; an IPRA not yet ready gets a
// message instead; a ready one opens the print preview.
#include "pages/orgipra/orgipra_fixture.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/orgipra/results_panel.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace korvel;
using korvel::test::OrgIpraFixture;

class TestResultsBureau : public QObject {
    Q_OBJECT
    std::unique_ptr<OrgIpraFixture> f_;

    ResultsPanel& panel() { return *f_->page().pResults; }
    QString text(const QString& sql) { return f_->db().scalar(sql).toString(); }

    // Every prescribed group's result and the outcome accepted: ready for the bureau.
    void makeReady(int prgId) {
        f_->db().exec(u"set session_replication_role = replica"_qs);
        f_->db().exec(
            u"insert into k_group_result (prgid, typeid, done, reason_id, dt, note, state) "
            "values (%1, 2, true, null, date '2020-11-01', 'Курс пройден', 3), "
            "(%1, 99, false, 2, date '2020-11-02', '', 3)"_qs.arg(prgId));
        f_->db().exec(
            u"insert into k_outcome (prgid, recover, compens, note, state) values "
            "(%1, 'частичное', 'полное', 'Итог', 3)"_qs.arg(prgId));
        f_->db().exec(u"reset session_replication_role"_qs);
    }

  private slots:
    void initTestCase() { f_ = std::make_unique<OrgIpraFixture>(); }
    void cleanupTestCase() { f_.reset(); }

    void theButtonBuildsTheDocumentOfTheIpraShown() {
        const int org = 31;
        const int ready =
            f_->caseFor(org, {u"2:2020-03-01:2020-12-31"_qs, u"99:2020-03-01:2020-12-31"_qs});
        const int accepted = f_->event(ready, 2, 1, 3);
        f_->event(ready, 2, 1, 2);  // sent, not accepted: not in the document
        makeReady(ready);
        const int other = f_->caseFor(org, {u"2:2020-03-01:2020-12-31"_qs});
        f_->event(other, 2, 1, 2);  // sent: the reviewer's list holds both
        f_->openPage(7, 8);
        f_->clickCase(ready);
        QVERIFY(panel().bBureau->isVisibleTo(&f_->page()));
        QVERIFY(panel().bBureau->isEnabled());
        QCOMPARE(panel().bBureau->text(), u"Документ для бюро…"_qs);

        const std::vector<BureauDocument> documents = panel().bureauDocuments();
        QCOMPARE(documents.size(), size_t(1));
        const BureauDocument& d = documents.front();
        QCOMPARE(d.prgId, ready);
        QCOMPARE(d.number, text(u"select prgnum from prg where id = %1"_qs.arg(ready)));
        QCOMPARE(d.person.lastName, text(u"select lname from prg where id = %1"_qs.arg(ready)));
        QCOMPARE(d.groups.size(), size_t(2));
        QCOMPARE(d.groups[0].typeId, 2);
        QVERIFY(d.groups[0].done);
        QCOMPARE(d.groups[0].events.size(), size_t(1));
        QCOMPARE(d.groups[0].events[0].date,
                 f_->db().scalar(u"select dt from k_evdt where id = %1"_qs.arg(accepted)).toDate());
        QCOMPARE(d.groups[1].reason, text(u"select name from k_result_reason where id = 2"_qs));
        QCOMPARE(d.recover, u"частичное"_qs);
        QCOMPARE(d.outcomeNote, u"Итог"_qs);

        // The preview is modal: look at it once it is up, then close it.
        QString title;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
                    preview && w->isVisible()) {
                    title = preview->windowTitle();
                    preview->reject();
                }
        });
        QTest::mouseClick(panel().bBureau, Qt::LeftButton);
        QCOMPARE(title, u"Сведения для бюро: ИПРА № "_qs + d.number);

        // Not ready: said so, and no preview.
        f_->clickCase(other);
        QVERIFY(panel().bureauDocuments().empty());
        DialogScript script;
        QTest::mouseClick(panel().bBureau, Qt::LeftButton);
        QCOMPARE(script.texts(DialogScript::Kind::Information),
                 QStringList{u"ИПРА ещё не готова к отправке в бюро: нужны принятые результаты "
                             "всех назначенных групп и принятый итог"_qs});
    }
};

QTEST_MAIN(TestResultsBureau)
#include "test_results_bureau.moc"
