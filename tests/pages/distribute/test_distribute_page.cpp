// "Распределение ИПРА " on a real database: the list under its filters, the
// proposal, the current assignment and the assignment itself.
#include "data/errors.h"
#include "pages/distribute/detail_memo.h"
#include "pages/distribute/page_fixture.h"
#include "pages/grid/db_grid.h"
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>

using namespace korvel;
using namespace korvel::test;

class TestDistributePage : public PageFixture {
    Q_OBJECT
  private slots:
    void startsOnTheUndistributedWithTheDesignedColumns() {
        insertIpra(*db_, {.prgnum = u"A"_qs});
        insertIpra(*db_, {.prgnum = u"B"_qs, .respMoId = 2});
        openPage();
        QVERIFY(page().rgrpDistIpraItems->button(1)->isChecked());
        QCOMPARE(page().rgrpDistIpraItems->button(0)->text(), u"Показать все "_qs);
        QCOMPARE(page().rgrpDistIpraItems->button(1)->text(),
                 u"Показать только нераспределенные"_qs);
        QCOMPARE(page().rgrpDistIpraItems->button(2)->text(), u"Показать только распределенные"_qs);
        QCOMPARE(list().recordCount(), 1);
        const QStringList titles = {u"№ ИПРА"_qs,      u"Дата разраб."_qs, u"Фамилия"_qs,
                                    u"Имя"_qs,         u"Отчество"_qs,     u"Дата рожд."_qs,
                                    u"СНИЛС"_qs,       u"№ прот"_qs,       u"Дата прот."_qs,
                                    u"Дата выдачи"_qs, u"udt"_qs};
        DbGrid* g = page().dbgDistrIpra;
        for (int c = 0; c < titles.size(); ++c) {
            QCOMPARE(g->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QVERIFY(!g->isColumnHidden(c));
        }
        const QStringList hiddenFields = {
            u"id"_qs,  u"okr_id"_qs,     u"nreg"_qs,          u"gndr"_qs,    u"oivid"_qs,
            u"prg"_qs, u"ch_send_mo"_qs, u"ch_send_mo_id"_qs, u"resp_mo"_qs, u"resp_mo_id"_qs};
        for (const QString& f : hiddenFields)
            QVERIFY2(g->columnOf(f) >= 0 && g->isColumnHidden(g->columnOf(f)), qPrintable(f));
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
        script.answerYes();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
        QCOMPARE(script.texts(DialogScript::Kind::Question),
                 QStringList{u"Сохранить изменения?"_qs});
        QCOMPARE(respMoIdOf(a), 4);
        QCOMPARE(db_->scalar(u"select resp_mo from k_ipra_mo where prgid=%1"_qs.arg(a)).toString(),
                 kNerekhta);
        QCOMPARE(respMoIdOf(b), -1);
        // The next row shows, nothing is chosen for it.
        QCOMPARE(list().recordCount(), 1);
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
        for (QWidget* w :
             {static_cast<QWidget*>(page().pDistrIpra), static_cast<QWidget*>(page().pRespMO),
              static_cast<QWidget*>(page().pDistrIpraInfo),
              static_cast<QWidget*>(page().pDistRepr)})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        QVERIFY(script.texts(DialogScript::Kind::Refusal).isEmpty());
    }

    void answeringNoKeepsTheChoice() {
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs});
        openPage();
        DialogScript script;
        clickRow(0);
        pick(kGp2);
        script.answerNo();
        QTest::mouseClick(page().bSetRespMo, Qt::LeftButton);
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
        QCOMPARE(list().recordCount(), 2);
        QCOMPARE(page().cbRespMOlist->currentIndex(), -1);
        QVERIFY(!page().bSetRespMo->isEnabled());
    }

    void matchedSenderIsProposed_data() {
        QTest::addColumn<std::optional<int>>("tid");
        QTest::addColumn<QString>("tname");
        QTest::addColumn<QString>("sender");    // lSendMo
        QTest::addColumn<QString>("proposed");  // empty: none
        const QString raw = u"  ГБУЗ ОКБ "_qs;
        QTest::newRow("matched") << std::optional<int>(1) << kOkb << kOkb << kOkb;
        QTest::newRow("matched, other letter case and padding")
            << std::optional<int>(1) << u"огбуз «областная клиническая больница»   "_qs
            << u"огбуз «областная клиническая больница»"_qs << kOkb;
        QTest::newRow("unmatched")
            << std::optional<int>() << QString() << raw.trimmed() << QString();
        QTest::newRow("accepted unchanged")
            << std::optional<int>(0) << raw << raw.trimmed() << QString();
        QTest::newRow("not in the list") << std::optional<int>(10) << kFap << kFap << QString();
        QTest::newRow("name gone from the dictionary")
            << std::optional<int>(2) << u"Городская больница № 1 (старое название)"_qs
            << u"Городская больница № 1 (старое название)"_qs << QString();
    }
    void matchedSenderIsProposed() {
        QFETCH(std::optional<int>, tid);
        QFETCH(QString, tname);
        QFETCH(QString, sender);
        QFETCH(QString, proposed);
        insertIpra(*db_, {.prgnum = u"A"_qs, .sendMo = u"  ГБУЗ ОКБ "_qs});
        insertSenderName(*db_, u"  ГБУЗ ОКБ "_qs, tid, tname);
        openPage();
        clickRow(0);
        QCOMPARE(page().lSendMo->text(), sender);
        QCOMPARE(chosen(), proposed);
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
        QCOMPARE(page().RespMoIds()[size_t(page().cbRespMOlist->currentIndex())], 11);
        db_->exec(u"delete from k_mo_names; delete from rhb_exc where id = 11"_qs);
    }

    void showingTheTabNeverPreselects() {
        insertIpra(*db_, {.prgnum = u"A"_qs});
        insertSenderName(*db_, u"ГБУЗ ОКБ"_qs, 1, kOkb);
        openPage();
        QVERIFY(page().pDistrIpra->isVisible());
        QCOMPARE(page().lDistrIpraNum->text(), u"A"_qs);
        QCOMPARE(page().lSendMo->text(), kOkb);
        QCOMPARE(page().cbRespMOlist->currentIndex(), -1);
        QVERIFY(!page().bSetRespMo->isEnabled());
        // The list stays open and is not read again by a second showing.
        insertIpra(*db_, {.prgnum = u"B"_qs});
        page().tabShown();
        QCOMPARE(list().recordCount(), 1);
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
            const QString row =
                db_->scalar(
                       u"select id || '|' || name from rhb_exc where name not like '%пункт%' "
                       "order by cast(name as character(350)) offset %1 limit 1"_qs.arg(i))
                    .toString();
            ids << row.section(u'|', 0, 0).toInt();
            names << row.section(u'|', 1);
        }
        QVERIFY(!ids.contains(10));
        QStringList items;
        for (int i = 0; i < page().cbRespMOlist->count(); ++i)
            items << page().cbRespMOlist->itemText(i);
        QCOMPARE(items, names);
        QCOMPARE(page().RespMoIds(), std::vector<int>(ids.begin(), ids.end()));
        QVERIFY(!dm_->adoqTNames.isOpen());
        QVERIFY(!dm_->adoqTNames.filtered());
        dm_->adoqTNames.open();
        QCOMPARE(dm_->adoqTNames.recordCount(), 10);  // the whole list again, tid 0 included
        dm_->adoqTNames.close();
        // Released when the window closes.
        for (auto& tearDown : shell_->tearDowns)
            tearDown();
        QVERIFY(page().RespMoIds().empty());
    }

    void anExecutingOrganisationCannotAssign() {
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs});
        openPage();
        signIn(0);
        DialogScript script;
        QVERIFY_THROWS_EXCEPTION(Error, page().SetRespMo(a, 2, kGb1));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(respMoIdOf(a), -1);
    }

    void layoutRules_data() {
        QTest::addColumn<QSize>("pcMain");
        QTest::addColumn<QSize>("pageSize");
        QTest::newRow("1885x960") << QSize(1885, 960) << QSize(1881, 925);
        QTest::newRow("halves to even") << QSize(1443, 700) << QSize(1439, 671);
    }
    void layoutRules() {
        QFETCH(QSize, pcMain);
        QFETCH(QSize, pageSize);
        page().arrange(pcMain, pageSize);
        const auto right = [](const QWidget* w) { return w->x() + w->width(); };
        const auto bottom = [](const QWidget* w) { return w->y() + w->height(); };
        const int gridWidth = int(std::nearbyint(2.0 * pcMain.width() / 3)) - 50;
        QCOMPARE(page().dbgDistrIpra->width(), gridWidth);
        QCOMPARE(page().dbgDistrIpra->height(), int(std::nearbyint(pageSize.height() / 2.0)));
        QCOMPARE(page().pDistrIpra->x(), right(page().dbgDistrIpra) + 5);
        QCOMPARE(page().pDistrIpra->width(), pcMain.width() - page().pDistrIpra->x() - 15);
        QCOMPARE(page().pDistrIpraInfo->x(), page().pDistrIpra->x());
        const int memo = page().pDistrIpra->width() - 20;
        QCOMPARE(page().mPersDoc->width(), memo);
        QCOMPARE(page().mPersAddr->width(), memo);
        QCOMPARE(page().lPersFio->width(), memo);
        QCOMPARE(page().mReprDoc->width(), memo);
        QCOMPARE(
            page().pDistRepr->geometry(),
            QRect(page().pDistrIpra->x(), bottom(page().pDistrIpra) + 5, page().pDistrIpra->width(),
                  pageSize.height() - bottom(page().pDistrIpra) - 10));
        QCOMPARE(page().pRespMO->geometry(),
                 QRect(page().dbgDistrIpra->x(), bottom(page().dbgDistrIpra) + 5, gridWidth,
                       pageSize.height() - bottom(page().dbgDistrIpra) - 10));
        QCOMPARE(page().cbRespMOlist->width(), page().pRespMO->width() - 10);
    }
};

QTEST_MAIN(TestDistributePage)
#include "test_distribute_page.moc"
