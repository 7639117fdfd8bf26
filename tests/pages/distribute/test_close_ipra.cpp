// Closing an IPRA without execution and reopening it on the distribution page, as the
// reviewer does it; the newer IPRA of the same person offering to close the older one; the
// list with a closed IPRA and its legend, as a picture.
#include "pages/distribute/page_fixture.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/close_ipra_button.h"
#include "pages/lists/close_ipra_dialog.h"
#include "pages/lists/state_legend.h"
#include "pages/orgipra/date_edit.h"
#include "pages/orgipra/result_reasons_dialog.h"
#include "pages/state_colours.h"
#include "platform/dialogs.h"
#include "records/deadline_alert.h"
#include "records/ipra_close.h"
#include "records/ipra_states.h"
#include "records/reason_dictionary.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// Each function signs in for itself before openPage(), because init() leaves level 5: level 8
// closes and reopens, level 10 also edits the reasons, level 5 gets neither. Actions go through
// bCloseIpra->act() and the dialog's widgets, and closure() reads the result back from the table.
// The close reasons stay in the one database between functions, so a function that adds a reason
// must remove it again.
class TestCloseIpra : public PageFixture {
    Q_OBJECT

    // The row of the IPRA in the list shown, -1 when it is not listed.
    int rowOf(int prgid) {
        // Looks the id up in the rows now listed, so the number holds only until the filter or the
        // list changes; callers ask again after each step.
        for (int r = 0; r < list().recordCount(); ++r)
            if (page().dbgDistrIpra->rawValue(r, u"id"_qs).toInt() == prgid)
                return r;
        return -1;
    }
    // The stored closure as reason|date|note, or an empty text when the IPRA is open. concat_ws
    // leaves out nulls but keeps empty strings, so a bar at the end means the note was stored
    // empty, not null.
    QString closure(int prgid) {
        return db_
            ->scalar(
                u"select coalesce((select concat_ws('|', reason_id, to_char(dt, 'DD.MM.YYYY'), "
                "note) "
                "from k_ipra_close where prgid = %1), '')"_qs.arg(prgid))
            .toString();
    }

  private slots:
    void theReviewerClosesAndReopens() {
        DialogScript script;
        signIn(8);
        // Different surnames and СНИЛС make these two people; rows with the default personal data
        // would be IPRAs of one person, as in aNewerIpraOffersToCloseTheOlder().
        const int a = insertIpra(
            *db_, {.prgnum = u"A"_qs, .lname = u"Агеев"_qs, .snils = u"111-111-111 11"_qs});
        insertIpra(*db_,
                   {.prgnum = u"B"_qs, .lname = u"Борисов"_qs, .snils = u"222-222-222 22"_qs});
        openPage();
        clickRow(rowOf(a));
        CloseIpraButton* b = page().bCloseIpra;
        QVERIFY(b->isVisible());
        QCOMPARE(b->text(), u"Закрыть ИПРА…"_qs);
        const Day before = Today();
        // act() returns while the dialog is still open, so the test can work its widgets directly.
        // It gives nullptr when there is no dialog to fill in.
        auto* dialog = qobject_cast<CloseIpraDialog*>(b->act());
        const Day after = Today();
        QVERIFY(dialog);
        QCOMPARE(dialog->chosenReason(), 0);
        // Today to begin with (either day, should the test cross midnight).
        const Day chosen = dialog->deCloseDate->day();
        QVERIFY(chosen == before || chosen == after);
        const QString day = dayText(chosen);
        QVERIFY(!dialog->bCloseReasons->isVisible());  // the dictionary is full access's
        // No reason: told so, nothing written, the dialog stays.
        QTest::mouseClick(dialog->bCloseIpra, Qt::LeftButton);
        QCOMPARE(script.texts(DialogScript::Kind::Refusal),
                 QStringList{u"Не указана причина закрытия"_qs});
        QVERIFY(dialog->isVisible());
        QCOMPARE(closure(a), QString());
        // Forgets the refusal just checked, so that the later count of shown dialogs covers only
        // the successful closing.
        script.clear();
        dialog->cbCloseReason->setCurrentIndex(dialog->cbCloseReason->findText(u"Смерть"_qs));
        // The spaces around the note are there to be trimmed: closure() below expects the text
        // without them.
        dialog->mCloseNote->setPlainText(u"  Сведения ЗАГС  "_qs);
        if (const QString shots = qEnvironmentVariable("KORVEL_SCREENSHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(dialog->grab().save(shots + u"/close-ipra-dialog.png"_qs));
        }
        QTest::mouseClick(dialog->bCloseIpra, Qt::LeftButton);
        QCOMPARE(closure(a), u"1|%1|Сведения ЗАГС"_qs.arg(day));
        // Out of the undistributed list the page shows, in «Показать все » as «Закрыта».
        QCOMPARE(rowOf(a), -1);
        // Item 0 lists the closed IPRAs too; without it rowOf(a) would stay -1 and there would be
        // no row to click.
        clickFilter(0);
        clickRow(rowOf(a));
        QCOMPARE(page().dbgDistrIpra->rawValue(rowOf(a), u"state_text"_qs).toString(),
                 u"Закрыта"_qs);
        QCOMPARE(b->text(), u"Открыть ИПРА…"_qs);
        QCOMPARE(script.shown().size(), 0);
        // The answer has to be set before act(), which asks the question and reopens the IPRA
        // within the same call.
        script.answerYes();
        QCOMPARE(b->act(), nullptr);
        QCOMPARE(script.texts(DialogScript::Kind::Question),
                 QStringList{u"ИПРА № A закрыта %1: Смерть (Сведения ЗАГС).\nОткрыть её "
                             "вновь?"_qs.arg(day)});
        QCOMPARE(script.texts(DialogScript::Kind::Refusal), QStringList());
        QCOMPARE(closure(a), QString());
        QCOMPARE(b->text(), u"Закрыть ИПРА…"_qs);
        // One INSERT and one DELETE: the attempt without a reason left no trace in the audit. An
        // entry is matched by its new row, or by the old one where there is no new row, as after a
        // deletion.
        QCOMPARE(
            db_->scalar(
                   u"select string_agg(op, ',' order by id) from k_audit where tbl = "
                   "'k_ipra_close' and (coalesce(new, old) ->> 'prgid')::integer = %1"_qs.arg(a))
                .toString(),
            u"INSERT,DELETE"_qs);
    }

    // The distributor (and the organisation) are not offered it.
    void otherLevelsAreNotOffered() {
        DialogScript script;
        signIn(5);
        insertIpra(*db_, {.prgnum = u"A"_qs});
        openPage();
        clickRow(0);
        QVERIFY(!page().bCloseIpra->isVisible());
        // Called past the hidden button on purpose: act() itself must refuse this level, not just
        // the button's visibility.
        QCOMPARE(page().bCloseIpra->act(), nullptr);
        QCOMPARE(db_->scalar(u"select count(*) from k_ipra_close"_qs).toInt(), 0);
    }

    // The older IPRA of a person with a newer one: «Закрыть старую ИПРА…», the reason
    // «Замена новой ИПРА» chosen already.
    void aNewerIpraOffersToCloseTheOlder() {
        DialogScript script;
        signIn(10);
        // Both rows keep the default name, birth date and СНИЛС, so they belong to one person;
        // only the number and the date differ, 2022 against 2023.
        const int older = insertIpra(*db_, {.prgnum = u"OLD"_qs, .prgdt = QDate(2022, 3, 1)});
        const int newer = insertIpra(*db_, {.prgnum = u"NEW"_qs, .prgdt = QDate(2023, 4, 1)});
        openPage();
        // The caption follows the selected row: the newer IPRA gets the plain one, the older one
        // the offer to close the old IPRA.
        clickRow(rowOf(newer));
        QCOMPARE(page().bCloseIpra->text(), u"Закрыть ИПРА…"_qs);
        clickRow(rowOf(older));
        QCOMPARE(page().bCloseIpra->text(), u"Закрыть старую ИПРА…"_qs);
        auto* dialog = qobject_cast<CloseIpraDialog*>(page().bCloseIpra->act());
        QVERIFY(dialog);
        QCOMPARE(dialog->chosenReason(), kReplacedByNewerReason);
        QCOMPARE(dialog->cbCloseReason->currentText(), u"Замена новой ИПРА"_qs);
        QVERIFY(dialog->bCloseReasons->isVisible());
        const QString day = dayText(dialog->deCloseDate->day());
        // No reason is picked by hand here; the preset one is enough for the closing to go
        // through.
        QTest::mouseClick(dialog->bCloseIpra, Qt::LeftButton);
        // Reason 3, the day and an empty note, hence the bar at the end.
        QCOMPARE(closure(older), u"3|%1|"_qs.arg(day));
        QCOMPARE(closure(newer), QString());
    }

    // Full access keeps the close reasons from the dialog; the choice follows the dictionary.
    void fullAccessKeepsTheReasons() {
        DialogScript script;
        signIn(10);
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs});
        openPage();
        clickRow(rowOf(a));
        auto* dialog = qobject_cast<CloseIpraDialog*>(page().bCloseIpra->act());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->bCloseReasons, Qt::LeftButton);
        // The reasons window is a child of the close dialog and does not block the click, so it
        // can be found and worked while both are open.
        auto* book = dialog->findChild<ResultReasonsDialog*>();
        QVERIFY(book);
        QCOMPARE(book->windowTitle(), u"Причины закрытия ИПРА"_qs);
        QCOMPARE(book->lwReasons->count(), 3);
        book->eReason->setText(u"Отказ опекуна"_qs);
        QTest::mouseClick(book->bAdd, Qt::LeftButton);
        QCOMPARE(book->lwReasons->count(), 4);
        book->reject();
        // The new reason must be the last item of the choice. A missing one would give -1, which
        // never equals count() - 1 once the choice has items.
        QCOMPARE(dialog->cbCloseReason->findText(u"Отказ опекуна"_qs),
                 dialog->cbCloseReason->count() - 1);
        dialog->cbCloseReason->setCurrentIndex(dialog->cbCloseReason->count() - 1);
        QTest::mouseClick(dialog->bCloseIpra, Qt::LeftButton);
        // Compared by name, since the id of an added reason is not fixed.
        QCOMPARE(db_->scalar(u"select n.name from k_ipra_close c join k_close_reason n on n.id = "
                             "c.reason_id where c.prgid = %1"_qs.arg(a))
                     .toString(),
                 u"Отказ опекуна"_qs);
        // A reason in use stays.
        QCOMPARE(ReasonDictionary::closures().remove(
                     db_->scalar(u"select max(id) from k_close_reason"_qs).toInt()),
                 std::optional(u"Причина указана в закрытых ИПРА: не удалена"_qs));
        // The closure using the added reason goes first, then the reason itself. Left behind, a
        // fourth reason would break the count of 3 expected above if this function ran again on
        // the same database.
        db_->exec(u"delete from k_ipra_close; delete from k_close_reason where id > 3"_qs);
        QCOMPARE(script.texts(DialogScript::Kind::Refusal), QStringList());
    }

    // The list with a closed IPRA among others and the legend that names its colour (with
    // KORVEL_SCREENSHOTS set to a folder, saved there as closed-ipra-list.png to look at).
    void aPictureOfTheListWithAClosedIpra() {
        DialogScript script;
        signIn(8);
        // Three different people: one IPRA to be closed, one ending in 20 days and one that ended
        // 20 days ago, so the closed row is seen beside open ones.
        const int closed = insertIpra(
            *db_,
            {.prgnum = u"1.1.1/2022"_qs, .lname = u"Закрытов"_qs, .snils = u"333-333-333 33"_qs});
        insertIpra(*db_, {.prgnum = u"2.2.2/2022"_qs,
                          .lname = u"Открытов"_qs,
                          .snils = u"444-444-444 44"_qs,
                          .enddt = fromToday(20)});
        insertIpra(*db_, {.prgnum = u"3.3.3/2022"_qs,
                          .lname = u"Прежний"_qs,
                          .snils = u"555-555-555 55"_qs,
                          .enddt = fromToday(-20)});
        // Closed directly, not through the dialog, and before openPage(), so the page loads it
        // already closed. nullopt means that it was not refused.
        QCOMPARE(CloseIpra(closed, 2, Today(), u"Переехал"_qs), std::nullopt);
        openPage();
        clickFilter(0);
        // Selects some other row, because the selection colour would cover the grey being
        // measured: row 1 if the closed IPRA is in row 0, otherwise row 0.
        clickRow(rowOf(closed) == 0 ? 1 : 0);
        const QColor grey = colourOf(ipraMarkInfo(IpraMark::Closed).colour);
        QCOMPARE(pixelOfRow(rowOf(closed)), grey);
        auto* chip = page().findChild<QLabel*>(u"lLegendClosed"_qs);
        QVERIFY(chip && chip->isVisible());
        QCOMPARE(chip->text(), u"Закрыта"_qs);
        // The legend and the row are held to the same colour, so neither can change without the
        // other.
        QCOMPARE(chip->palette().color(QPalette::Window), grey);
        // Only the saving depends on the variable; the colour checks above run either way.
        if (const QString shots = qEnvironmentVariable("KORVEL_SCREENSHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(page().grab().save(shots + u"/closed-ipra-list.png"_qs));
        }
    }
};

// The page and dialogs are widgets, so this needs the QApplication that QTEST_MAIN makes; the
// guiless main would not do.
QTEST_MAIN(TestCloseIpra)
#include "test_close_ipra.moc"
