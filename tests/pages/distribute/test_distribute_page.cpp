// "Распределение ИПРА " on a real database: the list under its filters, the
// proposal, the current assignment and the assignment itself.
#include "data/errors.h"
#include "pages/distribute/detail_memo.h"
#include "pages/distribute/page_fixture.h"
#include "pages/grid/db_grid.h"
#include "platform/dialogs.h"
#include "support/layout_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace korvel;
using namespace korvel::test;

// Walks the page through a distributor's work: filter the list, move to an IPRA, choose an
// organisation, confirm and go on to the next one. The checks compare three places that have to
// agree, namely the list's cursor, the grid's current row and the panels, and then read the
// database to see what was written. Tests insert their rows before openPage(); rows inserted later
// stand for another desk's work and appear only once the list is read again. Organisations appear
// as names in the combo box and as ids in RespMoIds(), in the same order.
class TestDistributePage : public PageFixture {
    Q_OBJECT
  private slots:
    void startsOnTheUndistributedWithTheDesignedColumns() {
        insertIpra(*db_, {.prgnum = u"A"_qs});
        insertIpra(*db_, {.prgnum = u"B"_qs, .respMoId = 2});
        openPage();
        // Button 1 is the undistributed filter, so B, which already has organisation 2, is left
        // out of the count below.
        QVERIFY(page().rgrpDistIpraItems->button(1)->isChecked());
        QCOMPARE(page().rgrpDistIpraItems->button(0)->text(), u"Показать все "_qs);
        QCOMPARE(page().rgrpDistIpraItems->button(1)->text(),
                 u"Показать только нераспределенные"_qs);
        QCOMPARE(page().rgrpDistIpraItems->button(2)->text(), u"Показать только распределенные"_qs);
        QCOMPARE(list().recordCount(), 1);
        const QStringList titles = {
            u"№ ИПРА"_qs,     u"Дата разраб."_qs, u"Фамилия"_qs,  u"Имя"_qs,
            u"Отчество"_qs,   u"Дата рожд."_qs,   u"СНИЛС"_qs,    u"№ прот"_qs,
            u"Дата прот."_qs, u"Дата выдачи"_qs,  u"Изменена"_qs, u"Ответственная организация"_qs,
            u"Состояние"_qs,  u"Более новая"_qs};
        DbGrid* g = page().dbgDistrIpra;
        // The visible columns come first and in this order, so a title's position is also its
        // column number.
        for (int c = 0; c < titles.size(); ++c) {
            QCOMPARE(g->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QVERIFY(!g->isColumnHidden(c));
        }
        const QStringList hiddenFields = {u"id"_qs,         u"okr_id"_qs,        u"nreg"_qs,
                                          u"gndr"_qs,       u"oivid"_qs,         u"prg"_qs,
                                          u"ch_send_mo"_qs, u"ch_send_mo_id"_qs, u"resp_mo_id"_qs};
        // Hidden fields must still be found by name: columnOf() gives a negative number for an
        // absent one, and the first half of the condition catches that before the column is asked
        // about.
        for (const QString& f : hiddenFields)
            QVERIFY2(g->columnOf(f) >= 0 && g->isColumnHidden(g->columnOf(f)), qPrintable(f));
        // 14 titles and 9 hidden fields make 23 columns; a field added to the query without being
        // listed here fails the test.
        QCOMPARE(g->model()->columnCount(), titles.size() + hiddenFields.size());
        QCOMPARE(g->model()->index(0, 0).data().toString(), u"A"_qs);
    }

    void filtersChooseTheirLists_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("all") << 0 << QStringList{u"A"_qs, u"B"_qs, u"C"_qs};
        QTest::newRow("undistributed") << 1 << QStringList{u"A"_qs, u"C"_qs};
        QTest::newRow("distributed") << 2 << QStringList{u"B"_qs};
    }
    void filtersChooseTheirLists() {
        QFETCH(int, item);
        QFETCH(QStringList, numbers);
        // Inserted out of order: the list is sorted by prgdt.
        insertIpra(*db_, {.prgnum = u"C"_qs, .prgdt = QDate(2023, 3, 1)});
        insertIpra(*db_, {.prgnum = u"A"_qs, .prgdt = QDate(2023, 1, 1)});
        insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2023, 2, 1), .respMoId = 3});
        openPage();
        // Another filter is clicked first, so that the click on the tested item is a real change.
        // This matters for item 1, on which the page already opens.
        clickFilter(item == 0 ? 2 : 0);
        clickFilter(item);
        QStringList seen;
        for (list().first(); !list().eof(); list().next())
            seen << list()[u"prgnum"_qs].asString();
        QCOMPARE(seen, numbers);
        QCOMPARE(list().currentRow(), list().recordCount());  // walked to the end above
        // The panels show the first row after the filter click.
        clickFilter(item);
        QCOMPARE(page().lDistrIpraNum->text(), numbers.first());
    }

    // The panels follow the current row however it moves, and «Назначить» acts on the IPRA
    // they show: a user who reads one IPRA after pressing ↓ assigns that one.
    void keyboardMoveThenAssignAssignsTheIpraShown() {
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs, .prgdt = QDate(2023, 1, 1)});
        const int b = insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2023, 2, 1)});
        const int c = insertIpra(*db_, {.prgnum = u"C"_qs, .prgdt = QDate(2023, 3, 1)});
        openPage();
        clickRow(0);
        QCOMPARE(page().lDistrIpraNum->text(), u"A"_qs);
        DbGrid* g = page().dbgDistrIpra;
        // Each key starts from where the last one ended: A, down to B, end at C, home to A, a page
        // down to C because three rows fit in one page, up to B. The walk therefore ends on the
        // middle row, and an assignment to the first, the last or the clicked row would show.
        const struct {
            Qt::Key key;
            const char16_t* shown;
        } moves[] = {{Qt::Key_Down, u"B"},
                     {Qt::Key_End, u"C"},
                     {Qt::Key_Home, u"A"},
                     {Qt::Key_PageDown, u"C"},
                     {Qt::Key_Up, u"B"}};
        for (const auto& move : moves) {
            QTest::keyClick(g, move.key);
            QCOMPARE(page().lDistrIpraNum->text(), QString::fromUtf16(move.shown));
        }
        pick(kNerekhta);
        DialogScript script;
        script.answerYes();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
        QCOMPARE(respMoIdOf(b), 4);
        // -1 stands for an IPRA without a responsible organisation. A was the row last clicked
        // with the mouse and must not be the one written.
        QCOMPARE(respMoIdOf(a), -1);
        QCOMPARE(respMoIdOf(c), -1);
    }

    // F5 and «Обновить» read the list again and stay on the IPRA shown.
    void refreshKeepsTheCurrentRow() {
        insertIpra(*db_, {.prgnum = u"A"_qs, .prgdt = QDate(2023, 1, 1)});
        insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2023, 2, 1)});
        openPage();
        clickRow(1);
        QCOMPARE(page().lDistrIpraNum->text(), u"B"_qs);
        // B moves from row 1 to row 2 as the list becomes 0, A, B. The page therefore has to find
        // it again by its identity; keeping the row number would land on A.
        insertIpra(*db_, {.prgnum = u"0"_qs, .prgdt = QDate(2022, 1, 1)});  // sorts first
        QTest::keyClick(page().dbgDistrIpra, Qt::Key_F5);
        QCOMPARE(list().recordCount(), 3);
        // Cursor, grid and label are checked separately, since each of them could stay on the old
        // position alone.
        QCOMPARE(list()[u"prgnum"_qs].asString(), u"B"_qs);
        QCOMPARE(page().dbgDistrIpra->currentIndex().row(), 2);
        QCOMPARE(page().lDistrIpraNum->text(), u"B"_qs);
        insertIpra(*db_, {.prgnum = u"00"_qs, .prgdt = QDate(2021, 1, 1)});
        QTest::mouseClick(page().bDistrRefresh, Qt::LeftButton);
        QCOMPARE(list().recordCount(), 4);
        // With 00 sorted in front as well, the list is 00, 0, A, B, and B is now row 3.
        QCOMPARE(page().dbgDistrIpra->currentIndex().row(), 3);
        QCOMPARE(page().lDistrIpraNum->text(), u"B"_qs);
    }

    void assigningUnderTheDefaultFilterRemovesTheRow() {
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs, .prgdt = QDate(2023, 1, 1)});
        const int b = insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2023, 2, 1)});
        openPage();
        DialogScript script;
        clickRow(0);
        QCOMPARE(page().lDistrIpraNum->text(), u"A"_qs);
        QVERIFY(!page().bSetRespMo->isEnabled());
        pick(kNerekhta);
        QVERIFY(page().bSetRespMo->isEnabled());
        // The answer has to be queued before the click, because the question is raised and
        // answered while mouseClick is still running.
        script.answerYes();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
        // For a single IPRA the question names its number, the person and the organisation; a
        // batch is asked about by its count.
        QCOMPARE(
            script.texts(DialogScript::Kind::Question),
            QStringList{u"Назначить ИПРА A (Иванов И. И.) организации «%1»?"_qs.arg(kNerekhta)});
        // The assignment is stored twice, as the id in resp_mo_id and as the name in resp_mo, and
        // both must be written together.
        QCOMPARE(respMoIdOf(a), 4);
        QCOMPARE(db_->scalar(u"select resp_mo from k_ipra_mo where prgid=%1"_qs.arg(a)).toString(),
                 kNerekhta);
        QCOMPARE(respMoIdOf(b), -1);
        // The next row shows, nothing is chosen for it.
        QCOMPARE(list().recordCount(), 1);
        // A no longer fits the filter, so B moves up to row 0 and the panels show it without a
        // click. The choice made for A is dropped; otherwise one more press would give B the same
        // organisation unasked.
        QCOMPARE(page().lDistrIpraNum->text(), u"B"_qs);
        QVERIFY(page().pDistrIpra->isVisible());
        QCOMPARE(page().cbRespMOlist->currentIndex(), -1);
        QVERIFY(!page().bSetRespMo->isEnabled());

        clickRow(0);
        pick(kGb1);
        script.answerYes();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
        QCOMPARE(respMoIdOf(b), 2);
        QCOMPARE(list().recordCount(), 0);
        // Assigning the last row empties the list. All four panels have to hide, as there is no
        // IPRA left for them to describe or to act on.
        for (QWidget* w :
             {static_cast<QWidget*>(page().pDistrIpra), static_cast<QWidget*>(page().pRespMO),
              static_cast<QWidget*>(page().pDistrIpraInfo),
              static_cast<QWidget*>(page().pDistRepr)})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        QVERIFY(script.texts(DialogScript::Kind::Refusal).isEmpty());
    }

    // Five rows chosen with Shift and Ctrl, one organisation, one question that says how many and
    // to whom; the list goes on at the row after them with the keyboard in it, so ↓ works at once.
    void fiveSelectedIprasAreAssignedInOneStep() {
        // The dates rise with the index, so row i holds N followed by i and the selected row
        // numbers can be used as indices into ids.
        QList<int> ids;
        for (int i = 0; i < 8; ++i)
            ids << insertIpra(*db_, {.prgnum = u"N%1"_qs.arg(i), .prgdt = QDate(2023, 1, 1 + i)});
        openPage();
        DbGrid* g = page().dbgDistrIpra;
        clickRow(1);
        clickRow(3, Qt::ShiftModifier);  // 1 to 3
        // Ctrl adds row 5 to the range 1 to 3 and becomes the start of the next range, so Shift
        // with ↓ adds row 6 and keeps the earlier ones.
        clickRow(5, Qt::ControlModifier);
        QTest::keyClick(g, Qt::Key_Down, Qt::ShiftModifier);  // 5 and 6
        // The rows come back in ascending order and without row 4, which was never selected.
        QCOMPARE(page().selectedRows(), (std::vector<int>{1, 2, 3, 5, 6}));
        // The button carries the number as soon as more than one row is selected and goes back to
        // the plain word after the assignment.
        QCOMPARE(page().bSetRespMo->text(), u"Назначить (5 ИПРА)"_qs);
        pick(kGb1);
        DialogScript script;
        script.answerYes();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
        // One question covers the whole batch; five rows must not ask five times.
        QCOMPARE(script.texts(), QStringList{u"Назначить 5 ИПРА организации «%1»?"_qs.arg(kGb1)});
        // All eight are read back, so a row that was written without being selected fails as well
        // as a selected one that was missed.
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(respMoIdOf(ids[i]), (QList<int>{1, 2, 3, 5, 6}.contains(i) ? 2 : -1));
        // N0, N4 and N7 remain; the user was on N6, so N7 is current, and it has the keyboard.
        QCOMPARE(list().recordCount(), 3);
        QCOMPARE(list()[u"prgnum"_qs].asString(), u"N7"_qs);
        // N7 was row 7 and is now row 2, behind N0 and N4.
        QCOMPARE(g->currentIndex().row(), 2);
        QCOMPARE(page().lDistrIpraNum->text(), u"N7"_qs);
        // The focus may arrive only through the event loop, hence the retrying check.
        QTRY_VERIFY(g->hasFocus());
        QCOMPARE(page().bSetRespMo->text(), u"Назначить"_qs);
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(page().lDistrIpraNum->text(), u"N4"_qs);
        // One at a time the same holds: the next row, the keyboard in the grid.
        pick(kGp2);
        script.answerYes();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
        // N4 leaves the list, and N7 after it becomes current again, this time at row 1 of two.
        QCOMPARE(respMoIdOf(ids[4]), 3);
        QCOMPARE(page().lDistrIpraNum->text(), u"N7"_qs);
        QTRY_VERIFY(g->hasFocus());
    }

    // A row another desk assigned meanwhile is left as that desk wrote it and named; the
    // others are written.
    void aBatchNamesTheRowsChangedMeanwhile() {
        QList<int> ids;
        for (int i = 0; i < 3; ++i)
            ids << insertIpra(*db_, {.prgnum = u"M%1"_qs.arg(i), .prgdt = QDate(2023, 1, 1 + i)});
        openPage();
        clickRow(0);
        clickRow(2, Qt::ShiftModifier);
        // The other desk's change is written directly to the table after the page has read its
        // list, so the page still takes M1 for undistributed. Only a comparison with the database
        // at the time of writing can notice it.
        db_->exec(
            u"update k_ipra_mo set resp_mo_id=3, resp_mo=%1 where prgid=%2"_qs.arg(lit(kGp2)).arg(
                ids[1]));
        pick(kGb1);
        DialogScript script;
        script.answerYes();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
        QCOMPARE(respMoIdOf(ids[0]), 2);
        // M1 keeps the other desk's organisation 3, while its neighbours on both sides get 2: one
        // changed row neither stops the batch nor undoes the part before it.
        QCOMPARE(respMoIdOf(ids[1]), 3);
        QCOMPARE(respMoIdOf(ids[2]), 2);
        // One message reports the whole batch. The two numbers add up to the three selected rows,
        // and the number of the IPRA tells the user which one to look at again.
        const QStringList refusals = script.texts(DialogScript::Kind::Refusal);
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals[0].contains(u"Не назначены (1): M1."_qs) &&
                     refusals[0].contains(u"Назначено: 2."_qs),
                 qPrintable(refusals[0]));
    }

    // The organisations are found by any part of the name: typing offers those that contain it,
    // Enter chooses; a text that names no organisation goes back when the field is left.
    void theOrganisationIsFoundByTyping() {
        insertIpra(*db_, {.prgnum = u"A"_qs});
        openPage();
        clickRow(0);
        QComboBox* cb = page().cbRespMOlist;
        // Each character is sent as a key press that carries it as text, with key code 0.
        // QTest::keyClicks passes characters through Latin-1 and would lose the Cyrillic ones.
        const auto type = [cb](const QString& text) {
            cb->lineEdit()->setFocus();
            for (const QChar ch : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(cb->lineEdit(), &press);
            }
        };
        type(u"нерехт"_qs);
        QCompleter* c = cb->completer();
        // The fragment has to narrow the list to a single organisation, so that ↓ and Enter below
        // can choose nothing else.
        QCOMPARE(c->completionCount(), 1);
        QTRY_VERIFY(c->popup()->isVisible());
        QTest::keyClick(c->popup(), Qt::Key_Down);
        QTest::keyClick(c->popup(), Qt::Key_Return);
        QCOMPARE(chosen(), kNerekhta);
        // The text alone is not enough: the index must follow it, because the position in the
        // combo box is what leads to the organisation's id.
        QCOMPARE(cb->currentIndex(), cb->findText(kNerekhta));
        QVERIFY(page().bSetRespMo->isEnabled());
        // No organisation of that name: the choice stays.
        cb->lineEdit()->selectAll();
        type(u"нет такой"_qs);
        // An open popup is hidden first, so that the setFocus() below really takes the focus out
        // of the field; the text goes back only on leaving it.
        if (c->popup()->isVisible())
            c->popup()->hide();
        page().dbgDistrIpra->setFocus();
        QTRY_COMPARE(chosen(), kNerekhta);
        QVERIFY(page().bSetRespMo->isEnabled());
    }

    void answeringNoKeepsTheChoice() {
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs});
        openPage();
        DialogScript script;
        clickRow(0);
        pick(kGp2);
        script.answerNo();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
        // The question was asked, so the unchanged row is due to the answer and not to a click
        // that did nothing.
        QCOMPARE(script.texts(DialogScript::Kind::Question).size(), 1);
        QCOMPARE(respMoIdOf(a), -1);
        QCOMPARE(chosen(), kGp2);
        QVERIFY(page().bSetRespMo->isEnabled());
        QCOMPARE(list().recordCount(), 1);
    }

    void distributedRowsShowTheirAssignmentWithoutEnablingIt() {
        insertIpra(*db_, {.prgnum = u"A"_qs, .prgdt = QDate(2023, 1, 1), .respMoId = 2});
        const int b =
            insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2023, 2, 1), .respMoId = 3});
        insertIpra(*db_, {.prgnum = u"C"_qs, .prgdt = QDate(2023, 3, 1)});
        // A matched sender does not replace the current assignment.
        insertSenderName(*db_, u"ГБУЗ ОКБ"_qs, 1, kOkb);
        openPage();
        DialogScript script;
        clickFilter(2);
        QCOMPARE(list().recordCount(), 2);
        QCOMPARE(page().lDistrIpraNum->text(), u"A"_qs);
        QCOMPARE(chosen(), kGb1);
        // The assignment shown is already stored, so there is nothing to write and the button
        // stays off until another organisation is picked.
        QVERIFY(!page().bSetRespMo->isEnabled());
        clickRow(1);
        QCOMPARE(page().lDistrIpraNum->text(), u"B"_qs);
        QCOMPARE(chosen(), kGp2);
        QVERIFY(!page().bSetRespMo->isEnabled());
        QCOMPARE(page().lSendMo->text(), kOkb);
        pick(kNerekhta);
        QVERIFY(page().bSetRespMo->isEnabled());
        script.answerYes();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
        QCOMPARE(respMoIdOf(b), 4);  // the new one in the old one's place
        // B is still distributed after the change and stays under this filter, unlike an
        // assignment made in the undistributed list. The choice is cleared all the same.
        QCOMPARE(list().recordCount(), 2);
        QCOMPARE(page().cbRespMOlist->currentIndex(), -1);
        QVERIFY(!page().bSetRespMo->isEnabled());
    }

    // tid is the outcome of matching a sender's name: no value for an unmatched one, 0 for a name
    // accepted as it stands, otherwise an organisation's id. The sender's label and the proposal
    // are separate results, and several rows fill the first and leave the second empty.
    void matchedSenderIsProposed_data() {
        QTest::addColumn<std::optional<int>>("tid");
        QTest::addColumn<QString>("tname");
        QTest::addColumn<QString>("sender");    // lSendMo
        QTest::addColumn<QString>("proposed");  // empty: none
        const QString raw = u"  ГБУЗ ОКБ "_qs;
        QTest::newRow("matched") << std::optional<int>(1) << kOkb << kOkb << kOkb;
        // The label keeps the stored spelling, only trimmed, while the proposal takes the spelling
        // of the list: letter case and padding do not prevent the match.
        QTest::newRow("matched, other letter case and padding")
            << std::optional<int>(1) << u"огбуз «областная клиническая больница»   "_qs
            << u"огбуз «областная клиническая больница»"_qs << kOkb;
        QTest::newRow("unmatched")
            << std::optional<int>() << QString() << raw.trimmed() << QString();
        QTest::newRow("accepted unchanged")
            << std::optional<int>(0) << raw << raw.trimmed() << QString();
        // Id 10 is a match, but the combo box does not offer that organisation, so the sender is
        // shown and nothing can be proposed.
        QTest::newRow("not in the list") << std::optional<int>(10) << kFap << kFap << QString();
        // Id 2 is still offered, but under another name. The id alone must not bring about a
        // proposal when the names disagree.
        QTest::newRow("name gone from the dictionary")
            << std::optional<int>(2) << u"Городская больница № 1 (старое название)"_qs
            << u"Городская больница № 1 (старое название)"_qs << QString();
    }
    void matchedSenderIsProposed() {
        QFETCH(std::optional<int>, tid);
        QFETCH(QString, tname);
        QFETCH(QString, sender);
        QFETCH(QString, proposed);
        // The sender is stored with the same padding as the key in the line below; the label is
        // trimmed only when it is shown.
        insertIpra(*db_, {.prgnum = u"A"_qs, .sendMo = u"  ГБУЗ ОКБ "_qs});
        insertSenderName(*db_, u"  ГБУЗ ОКБ "_qs, tid, tname);
        openPage();
        clickRow(0);
        QCOMPARE(page().lSendMo->text(), sender);
        QCOMPARE(chosen(), proposed);
        // The button follows the proposal: enabled exactly when an organisation was chosen by the
        // click.
        QCOMPARE(page().bSetRespMo->isEnabled(), !proposed.isEmpty());
    }

    void twoOrganisationsOfOneNameProposeTheMatchedOne() {
        db_->exec(
            u"insert into rhb_exc (id, name, scode) values (11, %1, 'ОКБ-2')"_qs.arg(lit(kOkb)));
        insertIpra(*db_, {.prgnum = u"A"_qs});
        insertSenderName(*db_, u"ГБУЗ ОКБ"_qs, 11, kOkb);
        openPage();
        clickRow(0);
        QCOMPARE(chosen(), kOkb);
        // Two entries now read the same, so the name cannot tell which was chosen. The id at the
        // chosen index can: it must be 11, and a search by name alone could stop at organisation
        // 1.
        QCOMPARE(page().RespMoIds()[size_t(page().cbRespMOlist->currentIndex())], 11);
        // The added organisation is removed again, so the dictionary has its usual content for the
        // tests that compare the whole list.
        db_->exec(u"delete from k_mo_names; delete from rhb_exc where id = 11"_qs);
    }

    void showingTheTabNeverPreselects() {
        insertIpra(*db_, {.prgnum = u"A"_qs});
        insertSenderName(*db_, u"ГБУЗ ОКБ"_qs, 1, kOkb);
        openPage();
        QVERIFY(page().pDistrIpra->isVisible());
        QCOMPARE(page().lDistrIpraNum->text(), u"A"_qs);
        QCOMPARE(page().lSendMo->text(), kOkb);
        // The row is current and its matched sender is shown, yet nothing is chosen: a proposal
        // needs the user's own click.
        QCOMPARE(page().cbRespMOlist->currentIndex(), -1);
        QVERIFY(!page().bSetRespMo->isEnabled());
        // A second showing reads the list again (another desk may have imported), and
        // stays on the IPRA it showed.
        insertIpra(*db_, {.prgnum = u"0"_qs});  // sorts first
        // Called directly, as a second showing of the tab. The row inserted above lands in front
        // of A, so keeping the row number would show the wrong IPRA.
        page().tabShown();
        QCOMPARE(list().recordCount(), 2);
        QCOMPARE(list()[u"prgnum"_qs].asString(), u"A"_qs);
        QCOMPARE(page().lDistrIpraNum->text(), u"A"_qs);
        QCOMPARE(page().cbRespMOlist->currentIndex(), -1);
    }

    void responsibleOrganisationsComeFromTheDictionary() {
        insertSenderName(*db_, u"ЧУЗ РЖД"_qs, 0, u"ЧУЗ «Клиническая больница «РЖД-Медицина»"_qs);
        // The names page may have left the shared query open.
        dm_->adoqTNames.open();
        openPage();
        // Ordered by the server as the dictionary list orders them.
        QList<int> ids;
        QStringList names;
        for (int i = 0; i < 9; ++i) {
            // scalar() returns one value, so id and name are joined with a bar and the rows
            // fetched one by one by offset. Splitting at the first bar only keeps a name that
            // contains another one whole.
            const QString row =
                db_->scalar(
                       u"select id || '|' || name from rhb_exc where name not like '%пункт%' "
                       "order by cast(name as character(350)) offset %1 limit 1"_qs.arg(i))
                    .toString();
            ids << row.section(u'|', 0, 0).toInt();
            names << row.section(u'|', 1);
        }
        // Organisation 10 is dropped by the condition on the name, which is why a sender matched
        // to it gets no proposal.
        QVERIFY(!ids.contains(10));
        QStringList items;
        for (int i = 0; i < page().cbRespMOlist->count(); ++i)
            items << page().cbRespMOlist->itemText(i);
        QCOMPARE(items, names);
        // Ids and names must have the same order, since an index in one is used to look up the
        // other.
        QCOMPARE(page().RespMoIds(), std::vector<int>(ids.begin(), ids.end()));
        // The page borrows the shared query to fill its list. It has to leave it closed and
        // without the filter, or the next user of the query would see a shortened list.
        QVERIFY(!dm_->adoqTNames.isOpen());
        QVERIFY(!dm_->adoqTNames.filtered());
        dm_->adoqTNames.open();
        QCOMPARE(dm_->adoqTNames.recordCount(), 10);  // the whole list again, tid 0 included
        dm_->adoqTNames.close();
        // Released when the window closes.
        for (auto& tearDown : shell_->tearDowns)
            tearDown();
        // The callbacks registered with the shell were run by hand above; the page's own one must
        // empty the ids.
        QVERIFY(page().RespMoIds().empty());
    }

    void anExecutingOrganisationCannotAssign() {
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs});
        openPage();
        // The rights are taken away after the page is open and SetRespMo() is called directly, so
        // the refusal has to come from the method itself and not from a disabled button.
        signIn(0);
        DialogScript script;
        // The exception comes before any question is shown and before anything is written, as the
        // two checks below confirm.
        QVERIFY_THROWS_EXCEPTION(Error, page().SetRespMo(a, 2, kGb1));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(respMoIdOf(a), -1);
    }

    // The list and the assignment share two thirds of the width, the detail panels the
    // last third; the list is half the height; nothing is cut or overlaps, with the
    // longest values shown.
    void theArrangementFollowsThePageSize_data() {
        QTest::addColumn<QSize>("pageSize");
        QTest::newRow("1881x925") << QSize(1881, 925);
        QTest::newRow("1339x620") << QSize(1339, 620);
    }
    void theArrangementFollowsThePageSize() {
        QFETCH(QSize, pageSize);
        // The repeated text ends in a space, which the label would trim. The last letter gives the
        // name a firm end, so that the shown text can be compared with it whole.
        const QString longName = QString(
                                     u"Областное государственное бюджетное учреждение "
                                     "здравоохранения «Центральная районная больница» "_qs)
                                     .repeated(3)
                                     .left(349) +
                                 u'я';
        insertIpra(*db_, {.prgnum = u"12345.11.37/2019"_qs, .sendMo = longName});
        // The size is set before the page opens, so the first layout is already made for it.
        page().resize(pageSize);
        openPage();
        clickRow(0);
        const DistributePage& p = page();
        QCOMPARE(p.lSendMo->text(), longName);
        const QRect list = rectIn(p.dbgDistrIpra, &p);
        const QRect details = rectIn(p.pDistrIpra, &p);
        const QRect assign = rectIn(p.pRespMO, &p);
        const double share = double(list.width()) / pageSize.width();
        // The bounds leave room for margins and splitters around two thirds: on a page 1881 wide
        // the list may take 1167 to 1279 pixels.
        QVERIFY2(share > 0.62 && share < 0.68, qPrintable(QString::number(share)));
        const double high = double(list.height()) / pageSize.height();
        // Half the height less what stands around the list: on a page 620 high that is 236 to 322
        // pixels.
        QVERIFY2(high > 0.38 && high < 0.52, qPrintable(QString::number(high)));
        // These comparisons are strict, so panels that touch by sharing a pixel row or column
        // count as overlapping.
        QVERIFY(details.left() > list.right());
        QVERIFY(rectIn(p.pDistrIpraInfo, &p).bottom() < details.top());
        QVERIFY(assign.top() > list.bottom());
        QCOMPARE(assign.left(), list.left());
        QCOMPARE(p.mPersDoc->width(), p.lPersFio->width());
        QCOMPARE(p.mPersAddr->width(), p.lPersFio->width());
        // The general check for cut or overlapping widgets returns one text per finding; joined by
        // line breaks, they all appear in the failure message.
        const QStringList problems = layoutProblems(&p);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(TestDistributePage)
#include "test_distribute_page.moc"
