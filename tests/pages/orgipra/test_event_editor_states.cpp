// What the event editor writes, by level and state: save, close and send, accept, reject,
// delete and leave; the rights checked by the handlers themselves; the case list refreshed
// on its row; a typed name added to the dictionary.
#include "data/dm.h"
#include "pages/grid/db_grid.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/event_dictionary.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/limited_memo.h"
#include "pages/orgipra/orgipra_fixture.h"
#include "pages/orgipra/orgipra_page.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace korvel;
using korvel::test::OrgIpraFixture;

namespace {

// Each question names what its button does at the level.
const QString kSave = u"Сохранить мероприятие?"_qs;
// At level 0 bEvEnd asks kSend; bEvSave asks kSave there and at level 10. For the reviewer the
// same two buttons ask kAccept and kReturn, and at level 10 bEvEnd asks kReopen.
const QString kSend = u"Отправить мероприятие на проверку?"_qs;
const QString kReturn = u"Вернуть мероприятие организации?"_qs;
const QString kAccept = u"Принять мероприятие?"_qs;
const QString kReopen = u"Сохранить мероприятие и открыть его организации для изменений?"_qs;
const QString kDelete = u"Удалить мероприятие?"_qs;
// Only the beginning of the refusal: the tests append a colon and the names of the empty fields,
// so the whole text is compared, order included.
const QString kMissing = u"Не заполнены необходимые поля"_qs;
const QString kNoRights = u"Недостаточно прав для изменения мероприятия"_qs;
// Grid colours by event state: kRecording for 0, kReturned for 1, kSent for 2, kAccepted for 3.
// The case list test spells out the first and third again, because a case counts its states
// differently.
const QColor kRecording(250, 234, 180), kReturned(255, 128, 64), kSent(133, 205, 129),
    kAccepted(184, 238, 245);

}  // namespace

// One fixture and one database serve all the tests, so rows written by one test are still there
// for the next. Each test therefore makes its own case and looks for events by case id; an
// organisation number may repeat (20 and 25 do) without disturbing these checks. A test should
// also leave the editor closed, since the next one works with the same fixture.
class TestEventEditorStates : public QObject {
    Q_OBJECT
    std::unique_ptr<OrgIpraFixture> f_;

    EventEditor& ed() { return f_->editor(); }
    // A real click, so a disabled button ignores it as it would for the user. To get past a
    // disabled button, theHandlersThemselvesCheckTheRights calls the handlers directly.
    void press(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // A case with a sanatorium group, its page open for the level and the case clicked.
    int openCase(int org, int level) {
        // The case is made before the page opens, so that the list loaded then already holds it
        // and clickCase can find its row.
        const int id = f_->caseFor(org, {u"99:2020-03-01:2020-12-31"_qs});
        f_->openPage(org, level);
        f_->clickCase(id);
        return id;
    }
    // Opens the editor on a new event: the subtype is picked first, because the add row takes it
    // from there. A failed QVERIFY in a helper leaves only the helper; the calling test is marked
    // failed but runs on.
    void openNew() {
        f_->pickSubtype(99, 9);
        f_->clickCell(99, f_->addRow(99));
        QVERIFY(ed().isOpen());
    }
    // The event must already be in the grid: one inserted after the case was clicked needs another
    // clickCase first, as in theOrganisationDeletes.
    void openEvent(int id) {
        f_->clickCell(99, f_->eventRow(99, id));
        QVERIFY(ed().isOpen());
    }
    // Fills what a new event lacks for closing. The executor is left out because the editor starts
    // with the user's organisation in it, which is why the first test has to clear it.
    void fillAll() {
        OrgIpraFixture::pick(ed().cbEvName, u"Путёвка"_qs);
        f_->typeDate(u"01.06.2020"_qs);
        OrgIpraFixture::pick(ed().cbEvRes, u"Выполнено"_qs);
    }
    // The event as one line to compare. concat_ws skips nulls but keeps empty strings, so an empty
    // place between two bars proves that '' was stored, while a null would shift the later values
    // to the left.
    QString row(int id) {
        return f_->db()
            .scalar(
                u"select concat_ws('|', prgid, typeid, stypeid, name, dicid, exid, exname, "
                "resid, resdesc, note, dt, state) from k_evdt where id=%1"_qs.arg(id))
            .toString();
    }
    // The event with the highest id in the case, or 0 when it has none, so comparing with 0 proves
    // that nothing was written. After a save it is the new event, as ids grow with each insert.
    int lastEvent(int prgId) {
        return f_->db()
            .scalar(u"select coalesce(max(id), 0) from k_evdt where prgid=%1"_qs.arg(prgId))
            .toInt();
    }
    // Every control but "Отменить" off: the user can only look.
    void verifyReadOnly() {
        // The loop stops at the first control found enabled and reports its object name, as the
        // line number alone would not tell which one it was.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ed().cbEvName, ed().spbEvName, ed().dtEvExDate, ed().cbEvExecut, ed().cbEvRes,
                 ed().mEvRes, ed().mEvNote, ed().bEvSave, ed().bEvEnd, ed().bEvDel, ed().chbEvMan,
                 ed().chbExMan, ed().chbResVar})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(ed().bEvCanc->isEnabled());
        QVERIFY(!ed().isEditable());
    }

  private slots:
    void initTestCase() { f_ = std::make_unique<OrgIpraFixture>(); }
    void cleanupTestCase() { f_.reset(); }

    // The refusal names every field still empty, in the editor's order.
    void theRefusalNamesTheEmptyFields() {
        const int id = openCase(20, 0);
        openNew();
        ed().cbEvExecut->setCurrentIndex(-1);  // no executor either
        // No answer is scripted: the fields are checked before the question, so the refusal has to
        // be the only text shown.
        DialogScript script;
        press(ed().bEvEnd);
        QCOMPARE(script.texts(), QStringList{kMissing + u": Мероприятие, Дата выполнения, "
                                                        "Исполнитель мероприятия, Результат"_qs});
        QVERIFY(ed().isOpen());
        QCOMPARE(lastEvent(id), 0);
        press(ed().bEvCanc);
    }

    // Esc leaves the editor as «Отменить» does: closed, nothing asked, nothing written.
    void escapeCancels() {
        const int id = openCase(25, 0);
        openNew();
        // The form is complete on purpose: Esc must drop even an event that could be saved, and
        // without asking.
        fillAll();
        DialogScript script;
        // The key goes to a field inside the editor, not to the editor itself, so this also proves
        // that the field does not swallow it.
        QTest::keyClick(ed().mEvNote, Qt::Key_Escape);
        QVERIFY(!ed().isOpen());
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(lastEvent(id), 0);
        QVERIFY(f_->page().dbgOrgIpra->isEnabled());
    }

    // The editor takes the keyboard as it opens: Esc leaves at once; Enter in the one-line
    // note saves a complete form (with its question) and goes on to the next field in an
    // incomplete one; no line break ever reaches the note.
    void theKeyboardWorksAsSoonAsTheEditorOpens() {
        const int id = openCase(27, 0);
        openNew();
        // Focus may arrive only after the event loop has run, so the check is retried for a while
        // instead of being made once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ed().cbEvName));
        DialogScript script;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!ed().isOpen());
        QVERIFY(script.shown().isEmpty());

        openNew();
        // Less than two text lines high, so the note really is a one-line field.
        QVERIFY(ed().mEvNote->height() < 2 * ed().mEvNote->fontMetrics().lineSpacing());
        // Name, date and result are still empty here, so Enter may only move the focus on. The two
        // checks after it would fail if Enter tried to save or put a line break into the text.
        OrgIpraFixture::typeInto(ed().mEvNote, u"без путёвки"_qs, true);
        QVERIFY(script.shown().isEmpty());  // incomplete: nothing asked
        QVERIFY(ed().isOpen());
        QCOMPARE(ed().mEvNote->text(), u"без путёвки"_qs);
        QVERIFY(QApplication::focusWidget() != ed().mEvNote);
        press(ed().bEvCanc);

        openNew();
        fillAll();
        OrgIpraFixture::typeInto(ed().mEvNote, u"по путёвке"_qs);
        script.answerYes();
        // Key_Enter is the key of the numeric keypad; the main one is Key_Return.
        QTest::keyClick(ed().mEvNote, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(script.texts(), QStringList{kSave});
        QVERIFY(!ed().isOpen());
        // State 0 shows that Enter did what "save" does; closing and sending would have stored 2.
        QCOMPARE(f_->db()
                     .scalar(u"select note || '|' || state from k_evdt where id=%1"_qs.arg(
                         lastEvent(id)))
                     .toString(),
                 u"по путёвке|0"_qs);
    }

    // A subgroup whose dictionary holds no name: the editor says so, and what the level can do
    // about it (the organisation cannot type a name, so it is told whom to ask).
    void anEmptyNameListExplainsItself_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("says");
        QTest::newRow("organisation") << 0 << u"обратитесь к ним"_qs;
        QTest::newRow("full access") << 10 << u"Отметьте «Ввести вручную»"_qs;
    }
    void anEmptyNameListExplainsItself() {
        QFETCH(int, level);
        QFETCH(QString, says);
        // Each data row gets its own organisation, so the case made for one level is not in the
        // other's list.
        const int org = level == 0 ? 28 : 29;
        const int id = f_->caseFor(org, {u"3:2020-03-01:2020-12-31"_qs});
        f_->openPage(org, level);
        f_->clickCase(id);
        f_->pickSubtype(3, 5);  // no name of the dictionary belongs to it
        f_->clickCell(3, f_->addRow(3));
        QVERIFY(ed().isOpen());
        QCOMPARE(ed().cbEvName->count(), 0);
        QVERIFY(ed().lEvNameHint->isVisible());
        QVERIFY2(ed().lEvNameHint->text().contains(says), qPrintable(ed().lEvNameHint->text()));
        press(ed().bEvCanc);
        // A subgroup with names says nothing.
        f_->pickSubtype(3, 6);
        // The add row is clicked again after the subtype changes, because the name list is filled
        // for the subtype picked when the editor opens.
        f_->clickCell(3, f_->addRow(3));
        QVERIFY(ed().cbEvName->count() > 0);
        QVERIFY(!ed().lEvNameHint->isVisible());
        press(ed().bEvCanc);
    }

    void level0SavesANewEventInState0() {
        const int id = openCase(20, 0);
        openNew();
        fillAll();
        OrgIpraFixture::typeInto(ed().mEvNote, u"по путёвке"_qs);
        DialogScript script;
        // The answer is queued before the click: the question appears while the click is being
        // handled, and the click returns only once it has been answered.
        script.answerYes();
        press(ed().bEvSave);
        QCOMPARE(script.texts(), QStringList{kSave});
        QVERIFY(!ed().isOpen());
        const int stored = lastEvent(id);
        // Read by column: type 99, subtype 9, no name text because the name came from the
        // dictionary (dicid 6), executor 20, which is the organisation itself, no executor text,
        // result 1 with no description, the note, the typed 01.06.2020 as an ISO date, state 0.
        QCOMPARE(row(stored), u"%1|99|9||6|20||1||по путёвке|2020-06-01|0"_qs.arg(id));
        const int r = f_->eventRow(99, stored);
        QVERIFY(r >= 0);
        QCOMPARE(f_->grid(99).cellText(r, kColState), u"0"_qs);
        // The current cell is moved to the add row first, so that the pixel shows the state's
        // colour and not the highlight of the current row.
        f_->grid(99).setCurrentCell(f_->addRow(99), kColName);
        QCOMPARE(f_->gridPixel(99, r, kColExecutor), kRecording);
        QVERIFY(f_->page().dbgOrgIpra->isEnabled());
    }

    void closingNeedsEveryRequiredField() {
        const int id = openCase(21, 0);
        openNew();
        // Everything but the result is filled. The executor is already set, so the refusal must
        // name one field only.
        OrgIpraFixture::pick(ed().cbEvName, u"Путёвка"_qs);
        f_->typeDate(u"01.06.2020"_qs);
        DialogScript script;
        press(ed().bEvEnd);
        QCOMPARE(script.texts(), QStringList{kMissing + u": Результат"_qs});
        QCOMPARE(script.shown().first().kind, DialogScript::Kind::Refusal);
        QVERIFY(ed().isOpen());
        QCOMPARE(lastEvent(id), 0);
        // Filled now: closed and sent, state 2, green in the grid.
        script.clear();
        OrgIpraFixture::pick(ed().cbEvRes, u"Выполнено"_qs);
        script.answerYes();
        press(ed().bEvEnd);
        QCOMPARE(script.texts(), QStringList{kSend});
        const int stored = lastEvent(id);
        QCOMPARE(f_->eventState(stored), 2);
        f_->grid(99).setCurrentCell(f_->addRow(99), kColName);
        QCOMPARE(f_->gridPixel(99, f_->eventRow(99, stored), kColName), kSent);
        // Opened again by the organisation: it can only look.
        openEvent(stored);
        verifyReadOnly();
        press(ed().bEvCanc);
        QCOMPARE(f_->eventState(stored), 2);
    }

    void closingAnsweredNoStoresNothing() {
        const int id = openCase(22, 0);
        openNew();
        fillAll();
        DialogScript script;
        script.answerNo();
        // "No" here closes the editor and drops what was typed. A declined deletion differs: it
        // leaves the editor open, as theOrganisationDeletes shows.
        press(ed().bEvEnd);
        QCOMPARE(script.texts(), QStringList{kSend});
        QVERIFY(!ed().isOpen());
        QCOMPARE(lastEvent(id), 0);
        QCOMPARE(f_->grid(99).rowCount(), 1);  // the add row only
    }

    void theReviewerRejectsAcceptsAndNeverDeletes() {
        const int id = f_->caseFor(23, {u"99:2020-03-01:2020-12-31"_qs});
        const int rejected = f_->event(id, 99, 9, 2);
        const int accepted = f_->event(id, 99, 9, 2);
        // Made last so that it has the highest id: the final check compares lastEvent with it to
        // prove that the reviewer added no event.
        const int recording = f_->event(id, 99, 9, 0);
        // The reviewer belongs to organisation 7, not 23, and still finds the case, because it
        // holds sent events.
        f_->openPage(7, 8);
        f_->clickCase(id);
        openEvent(rejected);
        QVERIFY(ed().isEditable());
        QCOMPARE(ed().bEvSave->text(), u"Отклонить"_qs);
        QCOMPARE(ed().bEvEnd->text(), u"Принять"_qs);
        QVERIFY(ed().chbResVar->isEnabled());  // the reviewer may switch modes
        DialogScript script;
        press(ed().bEvDel);
        QVERIFY(script.shown().isEmpty());
        QVERIFY(ed().isOpen());
        QCOMPARE(f_->eventState(rejected), 2);
        script.answerYes();
        // The return shows two dialogs, the question and then the reason, so it needs both a yes
        // and a text. Accepting needs only the yes.
        script.typeText(u"Нет подписи врача"_qs);
        press(ed().bEvSave);
        QCOMPARE(f_->eventState(rejected), 1);
        openEvent(accepted);
        script.answerYes();
        press(ed().bEvEnd);
        QCOMPARE(f_->eventState(accepted), 3);
        QCOMPARE(script.texts(), (QStringList{kReturn, u"Причина возврата"_qs, kAccept}));
        // Both pixels read next belong to other rows, so the current cell is parked on the third
        // event.
        f_->grid(99).setCurrentCell(f_->eventRow(99, recording), kColName);
        QCOMPARE(f_->gridPixel(99, f_->eventRow(99, rejected), kColName), kReturned);
        QCOMPARE(f_->gridPixel(99, f_->eventRow(99, accepted), kColName), kAccepted);
        // Events in other states, and the add row, only to look at.
        for (int other : {recording, rejected, accepted}) {
            openEvent(other);
            verifyReadOnly();
            press(ed().bEvCanc);
        }
        openNew();
        verifyReadOnly();
        press(ed().bEvCanc);
        QCOMPARE(lastEvent(id), recording);
    }

    void aFailedAcceptKeepsTheState() {
        const int id = f_->caseFor(24, {u"99:2020-03-01:2020-12-31"_qs});
        const int e = f_->event(id, 99, 9, 2);
        // Emptying the description takes the result away from a sent event, which the reviewer
        // cannot accept without it.
        f_->db().exec(u"update k_evdt set resdesc='' where id=%1"_qs.arg(e));
        f_->openPage(7, 8);
        f_->clickCase(id);
        openEvent(e);
        DialogScript script;
        // The refusal leaves the editor open, and the rejection further down is pressed in that
        // same editor, so it works with whatever the failed accept left behind.
        press(ed().bEvEnd);
        QCOMPARE(script.texts(), QStringList{kMissing + u": Результат"_qs});
        // The rejection afterwards still returns the event: state 1, not 0.
        script.answerYes();
        script.typeText(u"Не указан результат"_qs);
        press(ed().bEvSave);
        QCOMPARE(f_->eventState(e), 1);
    }

    void fullAccessChangesAnyState() {
        const int id = f_->caseFor(25, {u"99:2020-03-01:2020-12-31"_qs});
        // One event for each path at level 10: closing takes 3 to 0, which reopens it to the
        // organisation, saving keeps 1 as it is, and deleting removes the event in state 2, after
        // which eventState gives -1.
        const int accepted = f_->event(id, 99, 9, 3);
        const int returned = f_->event(id, 99, 9, 1);
        const int gone = f_->event(id, 99, 9, 2);
        f_->openPage(25, 10);
        f_->clickCase(id);
        DialogScript script;
        openEvent(accepted);
        QVERIFY(ed().isEditable());
        script.answerYes();
        press(ed().bEvEnd);
        QCOMPARE(f_->eventState(accepted), 0);
        openEvent(returned);
        script.answerYes();
        press(ed().bEvSave);
        QCOMPARE(f_->eventState(returned), 1);
        openEvent(gone);
        script.answerYes();
        press(ed().bEvDel);
        QCOMPARE(f_->eventState(gone), -1);
        QCOMPARE(script.texts(), (QStringList{kReopen, kSave, kDelete}));
        QVERIFY(!ed().isOpen());
    }

    void theOrganisationDeletes() {
        const int id = openCase(26, 0);
        const int e = f_->event(id, 99, 9, 1);
        // The event was inserted behind the page, so the case is clicked again to load it into the
        // grid.
        f_->clickCase(id);
        openEvent(e);
        DialogScript script;
        script.answerNo();
        press(ed().bEvDel);
        QVERIFY(ed().isOpen());
        QCOMPARE(f_->eventState(e), 1);
        script.answerYes();
        press(ed().bEvDel);
        QVERIFY(!ed().isOpen());
        QCOMPARE(f_->eventState(e), -1);
        QCOMPARE(f_->eventRow(99, e), -1);
        // A new event deleted: nothing removed, the editor closed.
        openNew();
        script.answerYes();
        press(ed().bEvDel);
        QVERIFY(!ed().isOpen());
        QCOMPARE(lastEvent(id), 0);
        QCOMPARE(script.texts(), (QStringList{kDelete, kDelete, kDelete}));
        // A deletion is asked so that Enter declines it.
        QCOMPARE(script.texts(DialogScript::Kind::DestructiveQuestion), script.texts());
    }

    void theHandlersThemselvesCheckTheRights_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("state");
        QTest::newRow("organisation, sent") << 0 << 2;
        QTest::newRow("organisation, accepted") << 0 << 3;
        QTest::newRow("distributor, recording") << 5 << 0;
        QTest::newRow("reviewer, recording") << 8 << 0;
        QTest::newRow("reviewer, accepted") << 8 << 3;
    }
    void theHandlersThemselvesCheckTheRights() {
        QFETCH(int, level);
        QFETCH(int, state);
        // Gives organisations 27, 32 and 35. Rows of the same level share one, but each makes its
        // own case.
        const int org = 27 + level;
        const int id = f_->caseFor(org, {u"99:2020-03-01:2020-12-31"_qs});
        const int e = f_->event(id, 99, 9, state);
        f_->openPage(level == 8 ? 7 : org, level);
        // The reviewer's list holds only sent cases: one more event makes this one listed.
        if (level == 8 && f_->caseRow(id) < 0) {
            f_->event(id, 99, 9, 2);
            // Rereads the case list, now that the added event in state 2 makes the case visible to
            // the reviewer.
            f_->page().tabShown();
        }
        f_->clickCase(id);
        openEvent(e);
        verifyReadOnly();
        const QString before = row(e);
        DialogScript script;
        for (int i = 0; i < 4; ++i)
            script.answerYes();  // were anything asked, it would go ahead
        // Called directly because the buttons are disabled and a click would not reach the
        // handlers. Each must refuse before asking anything, so none of the queued answers is
        // used.
        ed().bEvSaveClick();
        ed().bEvEndClick();
        ed().spbEvNameClick();
        ed().bEvDelClick();
        // One refusal each from save, close and adding a name to the dictionary. Deleting adds a
        // fourth at levels 0 and 5.
        QStringList refusals(3, kNoRights);
        if (level != 8)
            refusals << kNoRights;  // the reviewer's delete does nothing at all
        QCOMPARE(script.texts(), refusals);
        QCOMPARE(row(e), before);
        QVERIFY(ed().isOpen());
        press(ed().bEvCanc);
    }

    void theCaseListIsRefreshedOnItsRow() {
        // The list runs from the latest date to the earliest, so these three land in rows 0, 1 and
        // 2. The case under test is in the middle, where a cursor that jumped to either end after
        // the reread would be noticed.
        const int first = f_->caseFor(33, {u"99:2020-03-01:2020-12-31"_qs}, u"2020-03-03"_qs);
        const int middle = f_->caseFor(33, {u"99:2020-03-01:2020-12-31"_qs}, u"2020-02-02"_qs);
        const int last = f_->caseFor(33, {u"99:2020-03-01:2020-12-31"_qs}, u"2020-01-01"_qs);
        // Far from their end, so that the rows show their states' colours.
        f_->db().exec(
            u"update k_ipra_mo set enddt = current_date + 400 where prgid in (%1, %2, %3)"_qs
                .arg(first)
                .arg(middle)
                .arg(last));
        f_->openPage(33, 0);
        const Query& q = dm->adoqOrgIpra;
        QCOMPARE(f_->caseRow(middle), 1);
        f_->clickCase(middle);
        openNew();
        fillAll();
        DialogScript script;
        script.answerYes();
        press(ed().bEvEnd);
        // Reread: the row is the same case, now sent (IPRA state 3).
        QCOMPARE(q.currentRow(), 1);
        QCOMPARE(q.field(u"id"_qs).asInteger(), middle);
        // Cases and events number their states differently: the event just sent is in state 2, its
        // case in state 3.
        QCOMPARE(q.field(u"state"_qs).asInteger(), 3);
        const int name = f_->page().dbgOrgIpra->columnOf(u"lname"_qs);
        // Moves the cursor off the middle row before its colour is read, as the current row may be
        // drawn differently.
        dm->adoqOrgIpra.moveTo(f_->caseRow(first));
        QCOMPARE(f_->caseListPixel(f_->caseRow(middle), name), QColor(133, 205, 129));
        QCOMPARE(f_->caseListPixel(f_->caseRow(last), name), QColor(250, 234, 180));
    }

    void aTypedNameGoesIntoTheDictionary() {
        const int id = f_->caseFor(34, {u"2:2020-03-01:2020-12-31"_qs});
        f_->openPage(34, 0);
        f_->clickCase(id);
        f_->pickSubtype(2, 4);
        f_->clickCell(2, f_->addRow(2));
        // For this subtype the editor opens with manual entry already on, even at level 0, so a
        // name can be typed at once.
        QVERIFY(ed().chbEvMan->isChecked());
        OrgIpraFixture::typeInto(ed().cbEvName->lineEdit(), u"Гидрокинезотерапия"_qs);
        DialogScript script;
        script.answerYes();
        QTest::mouseClick(ed().spbEvName, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{u"Добавить мероприятие в справочник?"_qs});
        const int entry =
            f_->db().scalar(u"select id from rhb_dic where name='Гидрокинезотерапия'"_qs).toInt();
        QVERIFY(entry > 0);
        // The new name takes two rows: the name itself in rhb_dic and a link in k_ev_dic that ties
        // it to type 2, subtype 4.
        QCOMPARE(f_->count(u"k_ev_dic"_qs, u"type=2 and subtype=4 and evnt=%1"_qs.arg(entry)), 1);
        // The editor keeps the typed name: it is stored as typed.
        QVERIFY(ed().chbEvMan->isChecked());
        QCOMPARE(ed().cbEvName->currentText(), u"Гидрокинезотерапия"_qs);
        f_->typeDate(u"02.06.2020"_qs);
        OrgIpraFixture::pick(ed().cbEvRes, u"Выполнено"_qs);
        script.answerYes();
        press(ed().bEvSave);
        const int stored = lastEvent(id);
        // The reverse of a picked name: the text is stored and dicid is 0, although the name now
        // has a dictionary entry. Compare level0SavesANewEventInState0, where the text is empty
        // and dicid is 6.
        QCOMPARE(row(stored), u"%1|2|4|Гидрокинезотерапия|0|34||1|||2020-06-02|0"_qs.arg(id));
        QCOMPARE(f_->grid(2).cellText(f_->eventRow(2, stored), kColName), u"Гидрокинезотерапия"_qs);
        // The next editor of type 2, subtype 4 finds the name in its dictionary.
        f_->clickCell(2, f_->eventRow(2, stored));
        // Opening the editor on the stored event has reloaded the names for its subtype, so the
        // entry added above must be among them.
        QVERIFY(DictionaryNames.contains(u"Гидрокинезотерапия"_qs));
        QCOMPARE(ed().cbEvName->currentText(), u"Гидрокинезотерапия"_qs);
        press(ed().bEvCanc);
    }
};

// Makes a QApplication before running the tests, which the widgets need. The .moc include has to
// stay below the class, since Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestEventEditorStates)
#include "test_event_editor_states.moc"
