// "Распределение ИПРА " on a real database: filters, clicks, the proposal,
// the assignment, row colours and the detail panels.
#include "data/dm.h"
#include "data/errors.h"
#include "harness/test_database.h"
#include "pages/distribute/detail_memo.h"
#include "pages/distribute/distr_rows.h"
#include "pages/distribute/distribute_page.h"
#include "pages/distribute/row_colours.h"
#include "pages/grid/db_grid.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

class TestShell : public Shell {
  public:
    void addSetUp(SetUpStep, std::function<void()> setUp) override { setUps.push_back(setUp); }
    void addTearDown(std::function<void()> tearDown) override { tearDowns.push_back(tearDown); }
    std::vector<std::function<void()>> setUps;
    std::vector<std::function<void()>> tearDowns;
};

const QColor kHighlight(10, 20, 200);
const QString kOkb = u"ОГБУЗ «Областная клиническая больница»"_qs;
const QString kGb1 = u"ОГБУЗ «Городская больница № 1»"_qs;
const QString kGp2 = u"ОГБУЗ «Городская поликлиника № 2»"_qs;
const QString kNerekhta = u"ОГБУЗ «Нерехтская центральная районная больница»"_qs;
const QString kFap = u"Фельдшерско-акушерский пункт д. Петрилово"_qs;

void signIn(int lvl) {
    auto org = std::make_unique<TOrg>();
    org->id = 1;
    org->name = kOkb;
    org->lvl = quint8(lvl);
    curOrg = std::move(org);
}

QDate fromToday(int days) {
    return QDate::currentDate().addDays(days);
}

}  // namespace

class TestDistributePage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<TestShell> shell_;
    std::unique_ptr<DistributePage> page_;

    DistributePage& page() { return *page_; }
    Query& list() { return dm_->adoqDistrIpra; }

    void openPage() {
        page_->tabShown();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    }
    void clickRow(int row) {
        DbGrid* g = page().dbgDistrIpra;
        const QRect r = g->visualRect(g->model()->index(row, 2));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickFilter(int item) {
        // On the circle: a radio button takes clicks on its circle and caption only.
        QAbstractButton* b = page().rgrpDistIpraItems->button(item);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QVERIFY(b->isChecked());
    }
    // What the user's choice in the drop-down does.
    void pick(const QString& name) {
        QComboBox* cb = page().cbRespMOlist;
        const int i = cb->findText(name);
        QVERIFY2(i >= 0, qPrintable(name));
        cb->setCurrentIndex(i);
        emit cb->activated(i);
    }
    QString chosen() { return page().cbRespMOlist->currentText(); }
    int respMoIdOf(int prgid) {
        return db_
            ->scalar(u"select coalesce(resp_mo_id, -1) from k_ipra_mo where prgid=%1"_qs.arg(prgid))
            .toInt();
    }
    QStringList memoLines(const QPlainTextEdit* m) {
        return m->toPlainText().isEmpty() ? QStringList() : m->toPlainText().split(u'\n');
    }
    QColor pixelOfRow(int row) {
        DbGrid* g = page().dbgDistrIpra;
        // Away from the rows, so no hover shading mixes in.
        QTest::mouseMove(g->viewport(),
                         QPoint(g->viewport()->width() - 2, g->viewport()->height() - 2));
        // The first-name cell: the clicked surname cell carries the focus cue.
        const QRect r = g->visualRect(g->model()->index(row, 3));
        return g->viewport()->grab().toImage().pixelColor(r.right() - 3, r.center().y());
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void init() {
        signIn(5);
        alertPeriod = 3;
        clearIpras(*db_);
        Query& q = dm_->adoqDistrIpra;
        q.close();
        q.setSql(
            u"select *, to_char(enddt,'DD.MM.YYYY') as strenddt from kv_ipra_mo where "
            "resp_mo_id is null order by prgdt"_qs);
        shell_ = std::make_unique<TestShell>();
        page_ = std::make_unique<DistributePage>(*shell_);
        QPalette p = page_->dbgDistrIpra->palette();
        p.setColor(QPalette::Highlight, kHighlight);
        page_->dbgDistrIpra->setPalette(p);
        page_->resize(1500, 900);
        page_->arrange(QSize(1500, 900), QSize(1490, 860));
        page_->show();
    }
    void cleanup() {
        page_.reset();
        shell_.reset();
        dm_->adoqDistrIpra.close();
    }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void startsOnTheUndistributedWithTheDesignedColumns() {
        insertIpra(*db_, {.prgnum = u"A"_qs});
        insertIpra(*db_, {.prgnum = u"B"_qs, .respMoId = 2});
        openPage();
        QVERIFY(page().rgrpDistIpraItems->button(1)->isChecked());
        QCOMPARE(page().rgrpDistIpraItems->button(0)->text(), u"Показать все "_qs);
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

    void rowColoursAndTheDeadlineAlert_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("endInDays");   // 99999: 01.01.0001; -99999: no sender row
        QTest::addColumn<int>("eventState");  // -1: no events
        QTest::addColumn<QColor>("colour");
        const QColor s1(250, 234, 180), s2(255, 128, 64), s3(133, 205, 129), s4(184, 238, 245);
        QTest::newRow("0001-01-01 never") << 255 << 99999 << -1 << s1;
        QTest::newRow("within, ahead") << 3 << 80 << -1 << kDeadlineColour;
        QTest::newRow("within, behind") << 3 << -80 << 3 << kDeadlineColour;
        QTest::newRow("beyond, ahead") << 3 << 130 << 2 << s3;
        QTest::newRow("beyond, behind") << 3 << -130 << -1 << s1;
        QTest::newRow("state 2 never") << 3 << 10 << 1 << s2;
        QTest::newRow("state 4 within") << 3 << 10 << 3 << kDeadlineColour;
        QTest::newRow("state 4 beyond") << 3 << 400 << 3 << s4;
        QTest::newRow("period 0, 29 days") << 0 << 29 << -1 << kDeadlineColour;
        QTest::newRow("period 0, 32 days") << 0 << 32 << -1 << s1;
        QTest::newRow("period 0, 29 days behind") << 0 << -29 << -1 << kDeadlineColour;
        QTest::newRow("end date missing") << 255 << -99999 << -1 << s1;
    }
    void rowColoursAndTheDeadlineAlert() {
        QFETCH(int, period);
        QFETCH(int, endInDays);
        QFETCH(int, eventState);
        QFETCH(QColor, colour);
        alertPeriod = quint8(period);
        IpraRow row{.prgnum = u"A"_qs};
        row.senderRow = endInDays != -99999;
        row.enddt = endInDays == 99999 ? QDate(1, 1, 1) : fromToday(endInDays);
        const int id = insertIpra(*db_, row);
        if (eventState >= 0)
            insertEvent(*db_, id, eventState);
        insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2024, 1, 1), .enddt = fromToday(400)});
        openPage();
        DialogScript script;
        clickRow(1);  // row A is not selected
        const RowColours c = page().dbgDistrIpra->rowColours()(0, false);
        QCOMPARE(c.background, colour);
        QCOMPARE(c.foreground, QColor(Qt::black));
        QCOMPARE(pixelOfRow(0), colour);
        clickRow(0);
        QVERIFY(script.shown().isEmpty());
        // Selected: the alert colour over the highlight, else the highlight.
        QCOMPARE(pixelOfRow(0), colour == kDeadlineColour ? kDeadlineColour : kHighlight);
    }

    void detailsOfOwnerAndRepresentative() {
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
        insertAddress(*db_, owner, 1, u"156000, г. Кострома, ул. Советская, д. 1"_qs,
                      u"+7 4942 11-22-33"_qs);
        insertAddress(*db_, owner, 5, u"156000, г. Кострома, ул. Ленина, д. 2"_qs,
                      u"+7 4942 11-22-33"_qs);
        const int repr = insertPerson(*db_, a, 1, u"Смирнов "_qs, u" Олег"_qs, u"Иванович"_qs);
        insertDoc(*db_, repr, u"Паспорт гражданина РФ"_qs, u"3402"_qs, u"654321"_qs,
                  u"ОВД г. Костромы"_qs, QDate(2005, 7, 8));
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
        QCOMPARE(page().mPersAddr->height(), 140);

        clickRow(1);
        QCOMPARE(page().lDistrIpraEndDt->text(), u"01.07.2026"_qs);
        QVERIFY(page().pDistRepr->isHidden());
        QVERIFY(page().mReprDoc->toPlainText().isEmpty());
        QCOMPARE(memoLines(page().mPersDoc),
                 (QStringList{u"Свидетельство о рождении"_qs, u"Серия:  Номер: "_qs,
                              u"Выдан ЗАГС"_qs, u"Дата выдачи 01.01.2010"_qs}));
        QCOMPARE(memoLines(page().mPersAddr),
                 (QStringList{u"Адрес фактического проживания (при отсутствии места жительства)"_qs,
                              u"г. Буй, ул. Мира, д. 5"_qs, u"Телефон: "_qs}));
        QCOMPARE(page().mPersAddr->height(), 60);
        QVERIFY(script.shown().isEmpty());
        QVERIFY(!dm_->adoqDistrDoc.isOpen());
        QVERIFY(!dm_->adoqDistrAddr.isOpen());
    }

    void addressesWithoutAHeadingAndLongLines() {
        const int a = insertIpra(*db_, {.prgnum = u"A"_qs});
        const int owner = insertPerson(*db_, a, 0, u"Смирнова"_qs, u"Анна"_qs, u"Петровна"_qs);
        insertAddress(*db_, owner, 4, u"без заголовка"_qs, u"1"_qs);
        openPage();
        clickRow(0);
        QCOMPARE(memoLines(page().mPersAddr),
                 (QStringList{QString(), u"без заголовка"_qs, u"Телефон: 1"_qs}));
        QVERIFY(page().mPersDoc->toPlainText().isEmpty());
        QVERIFY(page().pDistRepr->isHidden());
        // A line wider than the memo counts as the lines it wraps into.
        db_->exec(u"update k_address set afull = repeat('улица Советская ', 9)"_qs);
        clickRow(0);
        QVERIFY2(page().mPersAddr->height() > 80,
                 qPrintable(QString::number(page().mPersAddr->height())));
        QCOMPARE(page().mPersAddr->height() % 20, 0);
        db_->exec(u"delete from k_address"_qs);
        clickRow(0);
        QCOMPARE(page().mPersAddr->height(), 0);
        QVERIFY(page().mPersAddr->toPlainText().isEmpty());
    }

    void anIpraWithoutItsSenderRowShowsWithoutFailing() {
        insertIpra(*db_, {.prgnum = u"A"_qs, .senderRow = false});
        openPage();
        DialogScript script;
        clickRow(0);
        QCOMPARE(page().lDistrIpraNum->text(), u"A"_qs);
        QCOMPARE(page().lDistrIpraEndDt->text(), QString());
        QCOMPARE(page().lSendMo->text(), QString());
        QVERIFY(script.shown().isEmpty());
    }

    void enteringADetailMemoSwitchesToRussian() {
        insertIpra(*db_, {.prgnum = u"A"_qs});
        openPage();
        QStringList asked;
        const LayoutSwitch old = setLayoutSwitch([&](const QString& id) { asked << id; });
        const QColor tip = page().mPersDoc->palette().color(QPalette::ToolTipBase);
        for (DetailMemo* m : {page().mPersDoc, page().mPersAddr, page().mReprDoc}) {
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QCoreApplication::sendEvent(m, &in);
            const QColor base = m->palette().color(QPalette::Base);
            QCOMPARE(base, m == page().mPersAddr ? tip : QColor(Qt::white));
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(m, &out);
            QCOMPARE(m->palette().color(QPalette::Base), tip);
            QVERIFY(m->isReadOnly());
        }
        setLayoutSwitch(old);
        QCOMPARE(asked, (QStringList{u"00000419"_qs, u"00000419"_qs, u"00000419"_qs}));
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
