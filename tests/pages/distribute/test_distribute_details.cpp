// The distribution list's row colours and deadline alert, and the detail
// panels of the clicked IPRA, on a real database.
#include "pages/distribute/detail_memo.h"
#include "pages/distribute/page_fixture.h"
#include "pages/distribute/row_colours.h"
#include "pages/grid/db_grid.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QLabel>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// Checks what the distribution page paints and prints for the clicked IPRA. Each test fills the
// database first, then calls openPage(), which reads the list, and clicks a row; the click is what
// fills the labels and memos compared afterwards. Where rows are changed under an open page,
// another click has to follow before the memos show it. A DialogScript kept in scope records the
// dialogs, so an empty shown() proves that a click raised none.
class TestDistributeDetails : public PageFixture {
    Q_OBJECT
  private slots:
    void rowColoursAndTheDeadlineAlert_data() {
        QTest::addColumn<int>("period");
        // The two extreme values are markers and not distances: the test below turns one into a
        // fixed date and the other into an absent sender row. Other values count days from today,
        // negative ones lying in the past.
        QTest::addColumn<int>("endInDays");   // 99999: 01.01.0001; -99999: no sender row
        QTest::addColumn<int>("eventState");  // -1: no events
        QTest::addColumn<QColor>("colour");
        // The rows are not distributed (the page opens on those): their own colour, under
        // the deadlines; an accepted or returned IPRA is never near its end.
        const QColor none = kUndistributedColour;
        // 255 is the largest period a quint8 holds, so the period cannot be what keeps this row
        // plain; the date 01.01.0001 alone has to.
        QTest::newRow("0001-01-01 never") << 255 << 99999 << -1 << none;
        QTest::newRow("within, ahead") << 3 << 80 << -1 << kDeadlineColour;
        // Eighty days past the end would count as overdue, as the 130 days below do; the event
        // with state 3 is what keeps the row in its own colour.
        QTest::newRow("accepted, behind") << 3 << -80 << 3 << none;
        QTest::newRow("beyond, ahead") << 3 << 130 << 2 << none;
        // The period bounds only the days ahead: with period 3, 130 days to go is too far for a
        // colour, while 130 days gone is still overdue.
        QTest::newRow("beyond, behind") << 3 << -130 << -1 << kOverdueColour;
        QTest::newRow("state 2 never") << 3 << 10 << 1 << none;
        QTest::newRow("state 4 within") << 3 << 10 << 3 << none;
        QTest::newRow("state 4 beyond") << 3 << 400 << 3 << none;
        // Period 0 does not switch the deadline off. This row and the next bracket its edge: 29
        // days ahead is coloured, 32 is not, and the days between are not pinned down.
        QTest::newRow("period 0, 29 days") << 0 << 29 << -1 << kDeadlineColour;
        QTest::newRow("period 0, 32 days") << 0 << 32 << -1 << none;
        QTest::newRow("period 0, 29 days behind") << 0 << -29 << -1 << kOverdueColour;
        QTest::newRow("end date missing") << 255 << -99999 << -1 << none;
    }
    void rowColoursAndTheDeadlineAlert() {
        QFETCH(int, period);
        QFETCH(int, endInDays);
        QFETCH(int, eventState);
        QFETCH(QColor, colour);
        alertPeriod = quint8(period);
        IpraRow row{.prgnum = u"A"_qs};
        // Without the sender row the list has no end date to show, so the date computed on the
        // next line does not matter for that case.
        row.senderRow = endInDays != -99999;
        row.enddt = endInDays == 99999 ? QDate(1, 1, 1) : fromToday(endInDays);
        const int id = insertIpra(*db_, row);
        // Zero and above are real states; only the marker -1 leaves the IPRA without an event.
        if (eventState >= 0)
            insertEvent(*db_, id, eventState);
        // A second row is needed so that A can be looked at unselected. A has to stay at row 0,
        // which the list's order by prgdt decides.
        insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2024, 1, 1), .enddt = fromToday(400)});
        openPage();
        DialogScript script;
        clickRow(1);  // row A is not selected
        // The colour is checked twice: as the grid's callable returns it for row 0, and as the
        // pixel really painted, so a right answer that the painting ignores still fails.
        const RowColours c = page().dbgDistrIpra->rowColours()(0, false);
        QCOMPARE(c.background, colour);
        QCOMPARE(c.foreground, QColor(Qt::black));
        QCOMPARE(pixelOfRow(0), colour);
        clickRow(0);
        // Selecting a row near or past its end must not open a dialog; the colour carries the
        // alert.
        QVERIFY(script.shown().isEmpty());
        // Selected: a deadline's colour over the highlight, else the highlight.
        QCOMPARE(pixelOfRow(0),
                 colour == kDeadlineColour || colour == kOverdueColour ? colour : kHighlight);
    }

    // The first IPRA has an owner and a representative, the second only an owner, so the second
    // click also proves that nothing of the first representative stays behind.
    void detailsOfOwnerAndRepresentative() {
        // The surname is stored with spaces around it and the full name is expected without them.
        // The end date 01.01.0001 has to come out as «бессрочно» and not as a date.
        const int a = insertIpra(*db_, {.prgnum = u"123.44.44/2023"_qs,
                                        .lname = u" Смирнова "_qs,
                                        .fname = u"Анна"_qs,
                                        .sname = u"Петровна "_qs,
                                        .bdate = QDate(1951, 2, 3),
                                        .snils = u"111-222-333 44"_qs,
                                        .enddt = QDate(1, 1, 1)});
        const int owner = insertPerson(*db_, a, 0, u"Смирнова"_qs, u"Анна"_qs, u"Петровна"_qs);
        insertDoc(*db_, owner, u"Паспорт гражданина РФ"_qs, u"3401"_qs, u"123456"_qs,
                  u"ОВД г. Костромы"_qs, QDate(2001, 5, 6));
        // The number after the person selects the heading: 1 gives the place of residence, 5 the
        // permanent registration and, for the second owner, 3 the actual dwelling.
        insertAddress(*db_, owner, 1, u"156000, г. Кострома, ул. Советская, д. 1"_qs,
                      u"+7 4942 11-22-33"_qs);
        insertAddress(*db_, owner, 5, u"156000, г. Кострома, ул. Ленина, д. 2"_qs,
                      u"+7 4942 11-22-33"_qs);
        const int repr = insertPerson(*db_, a, 1, u"Смирнов "_qs, u" Олег"_qs, u"Иванович"_qs);
        insertDoc(*db_, repr, u"Паспорт гражданина РФ"_qs, u"3402"_qs, u"654321"_qs,
                  u"ОВД г. Костромы"_qs, QDate(2005, 7, 8));
        // Series and number are empty here. Their line is still printed with both labels, which
        // keeps every document at four lines.
        insertDoc(*db_, repr, u"Доверенность"_qs, QString(), QString(), u"Нотариус Иванова"_qs,
                  QDate(2022, 1, 2));
        const int b = insertIpra(
            *db_, {.prgnum = u"B-2"_qs, .prgdt = QDate(2023, 5, 1), .enddt = QDate(2026, 7, 1)});
        const int ownerB = insertPerson(*db_, b, 0, u"Кузнецов"_qs, u"Пётр"_qs, u"Ильич"_qs);
        insertDoc(*db_, ownerB, u"Свидетельство о рождении"_qs, QString(), QString(), u"ЗАГС"_qs,
                  QDate(2010, 1, 1));
        insertAddress(*db_, ownerB, 3, u"г. Буй, ул. Мира, д. 5"_qs, QString());

        openPage();
        DialogScript script;
        clickRow(0);
        QCOMPARE(page().lDistrIpraNum->text(), u"123.44.44/2023"_qs);
        QCOMPARE(page().lDistrIpraEndDt->text(), u"бессрочно"_qs);
        QCOMPARE(page().lPersFio->text(), u"Смирнова Анна Петровна"_qs);
        QCOMPARE(page().lPersFio->width(), page().mPersDoc->width());
        QCOMPARE(page().lPersBDate->text(), u"03.02.1951"_qs);
        QCOMPARE(page().lPersSnils->text(), u"111-222-333 44"_qs);
        QCOMPARE(memoLines(page().mPersDoc),
                 (QStringList{u"Паспорт гражданина РФ"_qs, u"Серия: 3401 Номер: 123456"_qs,
                              u"Выдан ОВД г. Костромы"_qs, u"Дата выдачи 06.05.2001"_qs}));
        QVERIFY(page().pDistRepr->isVisible());
        QCOMPARE(page().lReprFio->text(), u"Смирнов Олег Иванович"_qs);
        // Documents follow each other without a blank line, unlike the addresses below, which have
        // one between them.
        QCOMPARE(memoLines(page().mReprDoc),
                 (QStringList{u"Паспорт гражданина РФ"_qs, u"Серия: 3402 Номер: 654321"_qs,
                              u"Выдан ОВД г. Костромы"_qs, u"Дата выдачи 08.07.2005"_qs,
                              u"Доверенность"_qs, u"Серия:  Номер: "_qs,
                              u"Выдан Нотариус Иванова"_qs, u"Дата выдачи 02.01.2022"_qs}));
        QCOMPARE(
            memoLines(page().mPersAddr),
            (QStringList{
                u"Адрес места жительства"_qs, u"156000, г. Кострома, ул. Советская, д. 1"_qs,
                u"Телефон: +7 4942 11-22-33"_qs, QString(),
                u"Адрес места постоянной регистрации"_qs,
                u"156000, г. Кострома, ул. Ленина, д. 2"_qs, u"Телефон: +7 4942 11-22-33"_qs}));
        // Twenty pixels a line: two addresses of three lines and the blank line between them make
        // 7 × 20 = 140.
        QCOMPARE(page().mPersAddr->height(), 140);

        clickRow(1);
        QCOMPARE(page().lDistrIpraEndDt->text(), u"01.07.2026"_qs);
        // The panel is hidden and its memo emptied as well, so no old text can reappear with the
        // panel.
        QVERIFY(page().pDistRepr->isHidden());
        QVERIFY(page().mReprDoc->toPlainText().isEmpty());
        QCOMPARE(memoLines(page().mPersDoc),
                 (QStringList{u"Свидетельство о рождении"_qs, u"Серия:  Номер: "_qs,
                              u"Выдан ЗАГС"_qs, u"Дата выдачи 01.01.2010"_qs}));
        QCOMPARE(memoLines(page().mPersAddr),
                 (QStringList{u"Адрес фактического проживания (при отсутствии места жительства)"_qs,
                              u"г. Буй, ул. Мира, д. 5"_qs, u"Телефон: "_qs}));
        // One address is heading, text and telephone, 3 × 20 = 60; the empty telephone still takes
        // its line.
        QCOMPARE(page().mPersAddr->height(), 60);
        QVERIFY(script.shown().isEmpty());
        // Both detail queries are closed once the memos are filled, so the next click opens them
        // afresh.
        QVERIFY(!dm_->adoqDistrDoc.isOpen());
        QVERIFY(!dm_->adoqDistrAddr.isOpen());
    }

    void addressesWithoutAHeadingAndLongLines() {
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs});
        const int owner = insertPerson(*db_, a, 0, u"Смирнова"_qs, u"Анна"_qs, u"Петровна"_qs);
        insertAddress(*db_, owner, 4, u"без заголовка"_qs, u"1"_qs);
        openPage();
        clickRow(0);
        // Address kind 4 has no heading, yet its line stays as an empty one, so each address keeps
        // the same three-line shape.
        QCOMPARE(memoLines(page().mPersAddr),
                 (QStringList{QString(), u"без заголовка"_qs, u"Телефон: 1"_qs}));
        QVERIFY(page().mPersDoc->toPlainText().isEmpty());
        QVERIFY(page().pDistRepr->isHidden());
        // A line wider than the memo counts as the lines it wraps into.
        page().resize(1200, 900);
        // The text becomes 16 × 9 = 144 characters. A click on the row that is already current
        // must still read the addresses again.
        db_->exec(u"update k_address set afull = repeat('улица Советская ', 9)"_qs);
        clickRow(0);
        // More than 80 in steps of 20 means at least 100, or five lines: heading, telephone and an
        // address wrapped into three or more.
        QVERIFY2(page().mPersAddr->height() > 80,
                 qPrintable(QString::number(page().mPersAddr->height())));
        QCOMPARE(page().mPersAddr->height() % 20, 0);
        db_->exec(u"delete from k_address"_qs);
        clickRow(0);
        // No address gives no lines, so the memo shrinks to nothing and does not keep one empty
        // line.
        QCOMPARE(page().mPersAddr->height(), 0);
        QVERIFY(page().mPersAddr->toPlainText().isEmpty());
    }

    // The lines wrap anew when the page gets another width.
    void theAddressMemoKeepsItsHeightRuleWhenResized() {
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs});
        const int owner = insertPerson(*db_, a, 0, u"Смирнова"_qs, u"Анна"_qs, u"Петровна"_qs);
        insertAddress(*db_, owner, 1,
                      u"156000, Костромская область, город Кострома, улица "
                      "Советская, дом 1, квартира 15"_qs,
                      u"1"_qs);
        page().resize(1000, 900);
        openPage();
        // The height settles in the event loop after the layout, hence the retrying check. Above
        // 60 means the address takes more than one line.
        QTRY_VERIFY2(page().mPersAddr->height() > 60,  // the address wraps
                     qPrintable(QString::number(page().mPersAddr->height())));
        QCOMPARE(page().mPersAddr->height() % 20, 0);
        // No click follows, so the new width alone has to bring the height back to 3 × 20 = 60.
        page().resize(2600, 900);
        QTRY_COMPARE(page().mPersAddr->height(), 60);
    }

    void anIpraWithoutItsSenderRowShowsWithoutFailing() {
        insertIpra(*db_, {.prgnum = u"A"_qs, .senderRow = false});
        openPage();
        DialogScript script;
        clickRow(0);
        QCOMPARE(page().lDistrIpraNum->text(), u"A"_qs);
        // A missing end date shows as empty text; «бессрочно» is kept for the stored date
        // 01.01.0001.
        QCOMPARE(page().lDistrIpraEndDt->text(), QString());
        QCOMPARE(page().lSendMo->text(), QString());
        QVERIFY(script.shown().isEmpty());
    }

    void enteringADetailMemoSwitchesToRussian() {
        insertIpra(*db_, {.prgnum = u"A"_qs});
        openPage();
        QStringList asked;
        // A recorder takes the place of the real switch, so the test sees which layout is asked
        // for without changing the keyboard. The call hands back the former function, which is put
        // back after the loop.
        const LayoutSwitch old = setLayoutSwitch([&](const QString& id) { asked << id; });
        const QColor tip = page().mPersDoc->palette().color(QPalette::ToolTipBase);
        for (DetailMemo* m : {page().mPersDoc, page().mPersAddr, page().mReprDoc}) {
            // The focus events are sent straight to the memo, so the result does not depend on the
            // window being active.
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QCoreApplication::sendEvent(m, &in);
            const QColor base = m->palette().color(QPalette::Base);
            // The address memo keeps the tool tip colour while it has the focus; the two document
            // memos turn white and go back on leaving.
            QCOMPARE(base, m == page().mPersAddr ? tip : QColor(Qt::white));
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(m, &out);
            QCOMPARE(m->palette().color(QPalette::Base), tip);
            QVERIFY(m->isReadOnly());
        }
        setLayoutSwitch(old);
        // 00000419 is the Windows identifier of the Russian layout. It is asked for once per memo,
        // by the address memo too, although that one does not change colour.
        QCOMPARE(asked, (QStringList{u"00000419"_qs, u"00000419"_qs, u"00000419"_qs}));
    }
};

QTEST_MAIN(TestDistributeDetails)
#include "test_distribute_details.moc"
