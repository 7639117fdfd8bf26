// The reviewer's «Отклонить» asks why; the reason is stored apart from the organisation's
// note, shown to the organisation in the grid (a mark with the reason as hint) and in the
// editor, kept when the organisation sends the event again, and told in «История». A
// missing reason and a cancelled question write nothing.
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/limited_memo.h"
#include "pages/orgipra/orgipra_fixture.h"
#include "pages/orgipra/orgipra_page.h"
#include "platform/dialogs.h"
#include "records/event_return.h"
#include "records/ipra_history.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace korvel;
using korvel::test::OrgIpraFixture;

namespace {

const QString kSave = u"Вернуть мероприятие организации?"_qs;  // the reviewer's question
const QString kWhy = u"Причина возврата"_qs;
const QString kNoReason = u"Не указана причина возврата: мероприятие не возвращено"_qs;

}  // namespace

class TestEventReturns : public QObject {
    Q_OBJECT
    std::unique_ptr<OrgIpraFixture> f_;
    int org_ = 19;  // each case its own organisation of the fixture (20 to 40)

    EventEditor& ed() { return f_->editor(); }
    void press(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void openEvent(int id) {
        f_->clickCell(99, f_->eventRow(99, id));
        QVERIFY(ed().isOpen());
    }
    // The reviewer on a case with one sent event whose note is the organisation's.
    std::pair<int, int> sentEventOpenForReview() {
        const int org = ++org_;
        const int prgId = f_->caseFor(org, {u"99:2020-03-01:2020-12-31"_qs});
        const int e = f_->event(prgId, 99, 9, 2);
        f_->db().exec(u"update k_evdt set note='наша заметка' where id=%1"_qs.arg(e));
        f_->openPage(7, 8);
        f_->clickCase(prgId);
        openEvent(e);
        return {prgId, e};
    }
    QString returns(int prgId) {
        return f_->db()
            .scalar(
                u"select coalesce(string_agg(concat_ws('|', evid, typeid, reason), ';' order "
                "by id), '-') from k_return where prgid=%1"_qs.arg(prgId))
            .toString();
    }

  private slots:
    void initTestCase() { f_ = std::make_unique<OrgIpraFixture>(); }
    void cleanupTestCase() { f_.reset(); }

    void theReasonTravelsWithTheEventAndStays() {
        const auto [prgId, e] = sentEventOpenForReview();
        const int org = org_;
        DialogScript script;
        script.answerYes();
        script.typeText(u"  Нет подписи врача  "_qs);
        press(ed().bEvSave);
        QCOMPARE(script.texts(), (QStringList{kSave, kWhy}));
        QCOMPARE(f_->eventState(e), 1);
        QCOMPARE(returns(prgId), u"%1|99|Нет подписи врача"_qs.arg(e));
        // The organisation's note is its own still.
        QCOMPARE(f_->db().scalar(u"select note from k_evdt where id=%1"_qs.arg(e)).toString(),
                 u"наша заметка"_qs);

        // The organisation sees the reason in the grid and in the editor.
        f_->openPage(org, 0);
        f_->clickCase(prgId);
        const int row = f_->eventRow(99, e);
        QVERIFY(f_->grid(99).returnHint(row).endsWith(u": Нет подписи врача"_qs));
        QVERIFY(f_->grid(99).returnHint(row).startsWith(u"Возвращено "_qs));
        QCOMPARE(f_->grid(99).returnHint(f_->addRow(99)), QString());
        openEvent(e);
        QVERIFY(ed().lEvReturn->isVisibleTo(&ed()));
        QCOMPARE(ed().lEvReturn->text(), f_->grid(99).returnHint(row));
        QCOMPARE(ed().mEvNote->text(), u"наша заметка"_qs);
        // It sends the event again: the reason stays, for it and for the reviewer.
        script.answerYes();
        press(ed().bEvEnd);
        QCOMPARE(f_->eventState(e), 2);
        QCOMPARE(returns(prgId), u"%1|99|Нет подписи врача"_qs.arg(e));
        QVERIFY(!f_->grid(99).returnHint(f_->eventRow(99, e)).isEmpty());
        // A second return: the latest reason is the one shown, both are kept.
        f_->openPage(7, 8);
        f_->clickCase(prgId);
        openEvent(e);
        QVERIFY(ed().lEvReturn->text().endsWith(u"Нет подписи врача"_qs));
        script.answerYes();
        script.typeText(u"Дата не та"_qs);
        press(ed().bEvSave);
        QCOMPARE(returns(prgId), u"%1|99|Нет подписи врача;%1|99|Дата не та"_qs.arg(e));
        QVERIFY(f_->grid(99).returnHint(f_->eventRow(99, e)).endsWith(u": Дата не та"_qs));
        // The editor opened on another event shows no reason.
        const int other = f_->event(prgId, 99, 9, 2);
        f_->clickCase(prgId);
        openEvent(other);
        QVERIFY(!ed().lEvReturn->isVisibleTo(&ed()));
        press(ed().bEvCanc);

        // «История» tells the reasons.
        QStringList history;
        for (const HistoryLine& line : LoadIpraHistory(prgId))
            history << line.what;
        QVERIFY2(history.contains(u"Причина возврата мероприятия № %1: Дата не та"_qs.arg(e)),
                 qPrintable(history.join(u'\n')));
        QVERIFY(
            history.contains(u"Причина возврата мероприятия № %1: Нет подписи врача"_qs.arg(e)));
    }

    // No reason, or the question cancelled: nothing written, the editor stays open.
    void withoutAReasonNothingIsReturned_data() {
        QTest::addColumn<QString>("typed");  // "-" cancels the question
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty") << QString() << QStringList{kSave, kWhy, kNoReason};
        QTest::newRow("blanks") << u"  \n "_qs << QStringList{kSave, kWhy, kNoReason};
        QTest::newRow("cancelled") << u"-"_qs << QStringList{kSave, kWhy};
        QTest::newRow("too long")
            << QString(kReturnReasonLength + 1, u'я')
            << QStringList{kSave, kWhy,
                           u"Причина возврата длиннее 1000 знаков: мероприятие не возвращено"_qs};
    }
    void withoutAReasonNothingIsReturned() {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        const auto [prgId, e] = sentEventOpenForReview();
        DialogScript script;
        script.answerYes();
        if (typed == u"-")
            script.cancelText();
        else
            script.typeText(typed);
        press(ed().bEvSave);
        QCOMPARE(script.texts(), shown);
        QCOMPARE(f_->eventState(e), 2);
        QCOMPARE(returns(prgId), u"-"_qs);
        QVERIFY(ed().isOpen());
        // Answered No to the question, it closes and asks nothing more.
        script.clear();
        script.answerNo();
        press(ed().bEvSave);
        QCOMPARE(script.texts(), QStringList{kSave});
        QVERIFY(!ed().isOpen());
        QCOMPARE(f_->eventState(e), 2);
    }

    // The database keeps a reason of its own: an empty one is refused there too.
    void theDatabaseRefusesAnEmptyReason() {
        const int prgId = f_->caseFor(++org_, {u"99:2020-03-01:2020-12-31"_qs});
        const int e = f_->event(prgId, 99, 9, 2);
        bool refused = false;
        try {
            f_->db().exec(
                u"insert into k_return (prgid, typeid, evid, reason) values (%1, 99, "
                "%2, '   ')"_qs.arg(prgId)
                    .arg(e));
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(returns(prgId), u"-"_qs);
    }
};

QTEST_MAIN(TestEventReturns)
#include "test_event_returns.moc"
