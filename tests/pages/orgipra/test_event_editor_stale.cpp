// The event editor writes only while the event is as it showed it and the case is still the
// organisation's: otherwise the user is told, nothing is written, and the grid and the case
// list show what is stored now.
#include "data/dm.h"
#include "pages/changed_row.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/orgipra_fixture.h"
#include "pages/orgipra/orgipra_page.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace korvel;
using korvel::test::OrgIpraFixture;

namespace {

enum class Press { Save, Close, Delete };

const QString kDelete = u"Удалить мероприятие?"_qs;

// What each button asks at the level: its question names what it does.
QString questionOf(int level, Press press) {
    if (press == Press::Delete)
        return kDelete;
    if (press == Press::Save)
        return level == 8 ? u"Вернуть мероприятие организации?"_qs : u"Сохранить мероприятие?"_qs;
    return level == 0   ? u"Отправить мероприятие на проверку?"_qs
           : level == 8 ? u"Принять мероприятие?"_qs
                        : u"Сохранить мероприятие и открыть его организации для изменений?"_qs;
}

}  // namespace

Q_DECLARE_METATYPE(Press)

class TestEventEditorStale : public QObject {
    Q_OBJECT
    std::unique_ptr<OrgIpraFixture> f_;
    int org_ = 20;

    EventEditor& ed() { return f_->editor(); }
    QString stored(int prgId) {
        return f_->db()
            .scalar(
                u"select coalesce(string_agg(concat_ws('|', id, name, note, state, udt), "
                "';' order by id), '-') from k_evdt where prgid=%1"_qs.arg(prgId))
            .toString();
    }

  private slots:
    void initTestCase() { f_ = std::make_unique<OrgIpraFixture>(); }
    void cleanupTestCase() { f_.reset(); }

    // Behind an open editor the row changes, or the case goes to another organisation.
    // {event} and {case} stand for the ids.
    void writeFromAStaleEditorIsRefused_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("state");  // of the event when the editor opens; -1: a new one
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<Press>("press");
        QTest::addColumn<QString>("gridState");  // the event's state column after the refill
        QTest::addColumn<bool>("caseListed");    // the case still in the case list afterwards
        const QString accepted = u"update k_evdt set state=3 where id={event}"_qs;
        const QString sent = u"update k_evdt set state=2 where id={event}"_qs;
        const QString edited = u"update k_evdt set note='чужое' where id={event}"_qs;
        const QString deleted = u"delete from k_evdt where id={event}"_qs;
        const QString elsewhere = u"update k_ipra_mo set resp_mo_id=40 where prgid={case}"_qs;
        // An editor opened before a reviewer accepted the event (here sent by a colleague
        // of the same organisation, then accepted) can neither save it again nor delete it.
        QTest::newRow("level 0 saves an accepted event")
            << 0 << 0 << accepted << Press::Save << u"3"_qs << true;
        QTest::newRow("level 0 sends an accepted event")
            << 0 << 0 << accepted << Press::Close << u"3"_qs << true;
        QTest::newRow("level 0 deletes an accepted event")
            << 0 << 0 << accepted << Press::Delete << u"3"_qs << true;
        QTest::newRow("level 10 saves an accepted event")
            << 10 << 2 << accepted << Press::Save << u"3"_qs << true;
        QTest::newRow("level 10 deletes an accepted event")
            << 10 << 2 << accepted << Press::Delete << u"3"_qs << true;
        QTest::newRow("level 0 saves a returned event sent meanwhile")
            << 0 << 1 << sent << Press::Save << u"2"_qs << true;
        QTest::newRow("reviewer accepts an event changed meanwhile")
            << 8 << 2 << edited << Press::Close << u"2"_qs << true;
        QTest::newRow("reviewer returns an event changed meanwhile")
            << 8 << 2 << edited << Press::Save << u"2"_qs << true;
        QTest::newRow("level 0 saves an event deleted meanwhile")
            << 0 << 0 << deleted << Press::Save << QString() << true;
        QTest::newRow("level 0 deletes an event deleted meanwhile")
            << 0 << 0 << deleted << Press::Delete << QString() << true;
        QTest::newRow("level 0 saves an event of a case redistributed")
            << 0 << 0 << elsewhere << Press::Save << u"0"_qs << false;
        QTest::newRow("level 0 deletes an event of a case redistributed")
            << 0 << 0 << elsewhere << Press::Delete << u"0"_qs << false;
        QTest::newRow("level 0 adds an event to a case redistributed")
            << 0 << -1 << elsewhere << Press::Save << QString() << false;
    }
    void writeFromAStaleEditorIsRefused() {
        QFETCH(int, level);
        QFETCH(int, state);
        QFETCH(QString, meanwhile);
        QFETCH(Press, press);
        QFETCH(QString, gridState);
        QFETCH(bool, caseListed);
        const int org = ++org_;
        const int prgId = f_->caseFor(org, {u"99:2020-03-01:2020-12-31"_qs});
        const int event = state >= 0 ? f_->event(prgId, 99, 9, state) : 0;
        f_->openPage(org, level);
        // The reviewer's list holds every sent case; the others hold their organisation's.
        QVERIFY(f_->caseRow(prgId) >= 0);
        f_->clickCase(prgId);
        if (event > 0) {
            f_->clickCell(99, f_->eventRow(99, event));
        } else {
            f_->pickSubtype(99, 9);
            f_->clickCell(99, f_->addRow(99));
        }
        QVERIFY(ed().isOpen());
        QVERIFY(ed().isEditable());

        f_->db().exec(QString(meanwhile)
                          .replace(u"{event}"_qs, QString::number(event))
                          .replace(u"{case}"_qs, QString::number(prgId)));
        const QString before = stored(prgId);

        DialogScript script;
        script.answerYes();
        const bool returning = level == 8 && press == Press::Save;
        if (returning)
            script.typeText(u"Нет подписи врача"_qs);  // the reviewer's return asks why
        QPushButton* button = press == Press::Save    ? ed().bEvSave
                              : press == Press::Close ? ed().bEvEnd
                                                      : ed().bEvDel;
        QTest::mouseClick(button, Qt::LeftButton);
        QStringList asked{questionOf(level, press), ChangedRowText()};
        if (returning)
            asked.insert(1, u"Причина возврата"_qs);
        QCOMPARE(script.texts(), asked);
        QCOMPARE(script.shown().last().kind, DialogScript::Kind::Refusal);
        QCOMPARE(stored(prgId), before);
        QCOMPARE(f_->count(u"k_return"_qs, u"prgid=%1"_qs.arg(prgId)), 0);
        // The view shows what is stored now.
        QVERIFY(!ed().isOpen());
        const int row = event > 0 ? f_->eventRow(99, event) : -1;
        if (gridState.isEmpty()) {
            QCOMPARE(row, -1);
        } else {
            QVERIFY(row >= 0);
            QCOMPARE(f_->grid(99).cellText(row, kColState), gridState);
        }
        QCOMPARE(f_->caseRow(prgId) >= 0, caseListed || level == 8);
    }

    // An editor opened after the change writes as before.
    void aFreshEditorWrites() {
        const int org = ++org_;
        const int prgId = f_->caseFor(org, {u"99:2020-03-01:2020-12-31"_qs});
        const int event = f_->event(prgId, 99, 9, 0);
        f_->db().exec(u"update k_evdt set note='раньше' where id=%1"_qs.arg(event));
        f_->openPage(org, 0);
        f_->clickCase(prgId);
        f_->clickCell(99, f_->eventRow(99, event));
        DialogScript script;
        script.answerYes();
        QTest::mouseClick(ed().bEvEnd, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{questionOf(0, Press::Close)});
        QCOMPARE(f_->eventState(event), 2);
    }
};

QTEST_MAIN(TestEventEditorStale)
#include "test_event_editor_stale.moc"
