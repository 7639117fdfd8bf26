// The page «Отчёты» against the report fixture: what each level may choose, the report and
// the charts it shows, and the files it writes.
#include "app/login_check.h"
#include "data/dm.h"
#include "harness/no_shell.h"
#include "harness/test_database.h"
#include "pages/reports/reports_page.h"
#include "platform/dialogs.h"
#include "records/org.h"
#include "reports/report_fixture.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHorizontalStackedBarSeries>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <algorithm>
#include <memory>

using namespace korvel;
using namespace korvel::test;

namespace {

// Sets both globals, the signed-in organisation and alertPeriod, so a value left by an earlier
// test does not carry over.
void signIn(int id, int level, const QString& name) {
    auto org = std::make_unique<TOrg>();
    org->id = id;
    org->lvl = quint8(level);
    org->name = name;
    curOrg = std::move(org);
    alertPeriod = 3;
}

// Asks the external program pdfinfo and reads the number after "Pages:", so a line "Pages:   3"
// gives 3. If the program is absent or cannot read the file there is no such line, and -1 makes
// the comparison fail.
int pdfPages(const QString& path) {
    QProcess p;
    p.start(u"pdfinfo"_qs, {path});
    p.waitForFinished();
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(u"Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

}  // namespace

class TestReportsPage : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    // Declared before page_, which is built on it, so that it is still there when the page is
    // destroyed.
    NoShell shell_;
    std::unique_ptr<ReportsPage> page_;
    QTemporaryDir dir_;

    // Works the page through its controls as a user would. The report is found by the kind stored
    // with the item, so the order of the list does not matter. The dates are set to the fixture's
    // period each time, so a test that needs other dates cannot use this.
    void make(ReportKind kind) {
        page_->cbReport->setCurrentIndex(page_->cbReport->findData(int(kind)));
        page_->deFrom->setDate(kFixtureFrom());
        page_->deTo->setDate(kFixtureTo());
        QTest::mouseClick(page_->bMake, Qt::LeftButton);
    }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>(TestDatabase::Content::Seeded);
        // The fixture goes in before the data module is made, so the pages find the report rows
        // from the start.
        LoadReportFixture(*db_);
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void init() {
        signIn(3, 10, u"ОГБУЗ «Городская поликлиника № 2»"_qs);
        page_ = std::make_unique<ReportsPage>(shell_);
        page_->resize(1400, 900);
        page_->show();
        page_->tabShown();
    }
    // The page goes before the next init makes another, and before the data module is released at
    // the end.
    void cleanup() { page_.reset(); }
    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    // The period is the last twelve months, today among them: on 1 January a calendar year
    // would show nothing.
    void thePeriodStartsAsTheLastTwelveMonths() {
        const QDate before = QDate::currentDate();
        ReportsPage fresh(shell_);
        const QDate today = fresh.deTo->date();
        QVERIFY(today == before || today == QDate::currentDate());  // across midnight, either
        QCOMPARE(fresh.deFrom->date(), today.addYears(-1).addDays(1));
    }

    void summaryWithItsCharts() {
        DialogScript script;
        QCOMPARE(page_->cbOrg->count(), 11);  // every organisation and the dictionary's ten
        QVERIFY(page_->cbOrg->isEnabled());
        QVERIFY(!page_->bExport->isEnabled());
        make(ReportKind::Summary);
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(page_->tvReport->model()->rowCount(), 14);
        QCOMPARE(page_->tvReport->model()->index(13, 2).data().toString(), u"7"_qs);
        QVERIFY(page_->bExport->isEnabled() && page_->bPrint->isEnabled());

        // The stacked bars: one bar a responsible organisation, one set a state, in order.
        auto* bars =
            qobject_cast<QHorizontalStackedBarSeries*>(page_->cvStates->chart()->series().value(0));
        QVERIFY(bars);
        QCOMPARE(bars->count(), 5);  // the four states of the events, and closed
        QCOMPARE(bars->barSets().at(0)->color(), QColor(250, 234, 180));
        QCOMPARE(bars->barSets().at(1)->count(), 3);  // hospital, polyclinic, undistributed
        // State 2 (returned): of the hospital.
        QCOMPARE(bars->barSets().at(1)->at(0), 2.0);
        auto* months = page_->cvMonths->chart()->series().value(0);
        QVERIFY(months);
        QCOMPARE(qobject_cast<QAbstractBarSeries*>(months)->barSets().at(0)->count(), 12);
        double ending = 0;
        for (int i = 0; i < 12; ++i)
            ending += qobject_cast<QAbstractBarSeries*>(months)->barSets().at(0)->at(i);
        // R-6 (10 days), R-3 (30 days), R-8 (45 days) end within the next twelve months.
        QCOMPARE(ending, 3.0);
        // The months read as months, the year under the first and under January; the counts
        // on whole numbers.
        const QDate today = QDate::currentDate();
        auto* monthAxis = qobject_cast<QBarCategoryAxis*>(
            page_->cvMonths->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(monthAxis);
        QVERIFY(!monthAxis->truncateLabels());  // the year whole under its month
        const QStringList captions = monthAxis->categories();
        QCOMPARE(captions.size(), 12);
        const QStringList names{u"янв"_qs, u"фев"_qs, u"мар"_qs, u"апр"_qs, u"май"_qs, u"июн"_qs,
                                u"июл"_qs, u"авг"_qs, u"сен"_qs, u"окт"_qs, u"ноя"_qs, u"дек"_qs};
        for (int i = 0; i < 12; ++i) {
            const QDate month = QDate(today.year(), today.month(), 1).addMonths(i);
            const QString name = names.at(month.month() - 1);
            QCOMPARE(captions.at(i), i == 0 || month.month() == 1
                                         ? name + u"<br>"_qs + QString::number(month.year())
                                         : name);
        }
        auto* countAxis =
            qobject_cast<QValueAxis*>(page_->cvMonths->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(countAxis);
        QCOMPARE(countAxis->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(countAxis->tickInterval(), 1.0);
        // The most in one month follows from the three end dates as the fixture stored them
        // (counted from the day it was loaded), which two months may share.
        QMap<int, int> perMonth;
        for (int prg : {3, 6, 8}) {
            const QDate end =
                db_->scalar(u"select enddt from k_ipra_mo where prgid = %1"_qs.arg(prg)).toDate();
            QVERIFY(end.isValid());
            ++perMonth[end.year() * 12 + end.month()];
        }
        const int most = *std::max_element(perMonth.cbegin(), perMonth.cend());
        QCOMPARE(countAxis->max(), most + 1.0);  // a step above the most, room for the bar's number
    }

    void exportAndChartFiles() {
        make(ReportKind::Summary);
        DialogScript script;
        const QString pdf = dir_.filePath(u"summary.pdf"_qs);
        script.chooseSaveFile(pdf);
        QTest::mouseClick(page_->bExport, Qt::LeftButton);
        QCOMPARE(pdfPages(pdf), 3);  // the table, then a page for each chart
        const QString png = dir_.filePath(u"states"_qs);
        script.chooseSaveFile(png);
        QTest::mouseClick(page_->bSaveStates, Qt::LeftButton);
        const QImage image(png + u".png"_qs);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), page_->cvStates->size() * page_->devicePixelRatio());
        QVERIFY(script.texts(DialogScript::Kind::Refusal).isEmpty());
        // Each file written is said, with where it went.
        QCOMPARE(script.texts(DialogScript::Kind::Information),
                 (QStringList{u"Файл сохранён: "_qs + QDir::toNativeSeparators(pdf),
                              u"Файл сохранён: "_qs + QDir::toNativeSeparators(png + u".png"_qs)}));
    }

    void levelZeroSeesItsOwnOrganisation() {
        signIn(2, 0, u"ОГБУЗ «Городская больница № 1»"_qs);
        // Replaces the level 10 page from init, so that the list of organisations is made for the
        // new sign-in.
        page_ = std::make_unique<ReportsPage>(shell_);
        page_->tabShown();
        QCOMPARE(page_->cbOrg->count(), 1);
        QVERIFY(!page_->cbOrg->isEnabled());
        DialogScript script;
        make(ReportKind::Overdue);
        QVERIFY(script.shown().isEmpty());
        // The pointer is used again after the sheet is made, so it counts on the page refilling
        // this model and not setting another one.
        QAbstractItemModel* m = page_->tvReport->model();
        QCOMPARE(m->rowCount(), 3);
        for (int r = 0; r < m->rowCount(); ++r)
            QCOMPARE(m->index(r, 4).data().toString(), u"ОГБУЗ «Городская больница № 1»"_qs);
        // Another organisation's IPRA is not found for its sheet.
        page_->cbReport->setCurrentIndex(page_->cbReport->findData(int(ReportKind::Sheet)));
        // A sheet is chosen by the IPRA's number, so the period has no part in it and its fields
        // are off.
        QVERIFY(page_->eIpra->isEnabled() && !page_->deFrom->isEnabled());
        page_->eIpra->setText(u"R-5"_qs);
        QTest::mouseClick(page_->bMake, Qt::LeftButton);
        QCOMPARE(script.texts(DialogScript::Kind::Refusal),
                 QStringList{u"ИПРА № R-5 не найдена"_qs});
        // R-4 belongs to the signed-in organisation, so the same steps now succeed, and the
        // refusal above was about ownership and not about the sheet.
        page_->eIpra->setText(u"R-4"_qs);
        QTest::mouseClick(page_->bMake, Qt::LeftButton);
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(1, 2).data().toString(), u"Консультация хирурга"_qs);
    }

    // Signed in as the demo login MO (level 0, organisation 2) through the shared account,
    // so that the database's row-level security holds: the page offers only its own
    // organisation and every figure is its own.
    void levelZeroUnderTheDatabaseRulesSeesItsOwnOnly() {
        // The ordinary data module makes way for one that signs in as a desk does.
        dm_.reset();
        auto desk = std::make_unique<Tdm>(db_->deskSettings(SignInMode::Shared));
        LoginOutcome login = attemptLogin(*desk, u"MO"_qs, u"DEMO0"_qs, RequiredAppVersion(*desk));
        QCOMPARE(login.kind, LoginOutcome::Kind::Accepted);
        QCOMPARE(int(login.org->lvl), 0);
        // Id and name are copied before login.org is moved into curOrg, after which the pointer is
        // null.
        const int own = login.org->id;
        const QString ownName = login.org->name;
        curOrg = std::move(login.org);
        page_ = std::make_unique<ReportsPage>(shell_);
        page_->resize(1400, 900);
        page_->show();
        page_->tabShown();
        QCOMPARE(page_->cbOrg->count(), 1);
        QCOMPARE(page_->cbOrg->currentData().toInt(), own);
        QVERIFY(!page_->cbOrg->isEnabled());

        DialogScript script;
        make(ReportKind::Summary);
        QVERIFY(script.shown().isEmpty());
        QAbstractItemModel* m = page_->tvReport->model();
        // Asks for more than the total row alone; without this the loop below could pass on an
        // empty report.
        QVERIFY(m->rowCount() > 1);
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString org = m->index(r, 0).data().toString();
            QVERIFY2(org == ownName || org == u"Итого"_qs, qPrintable(org));
        }
        // Counted through the test's own connection and not through the signed-in module, so the
        // expected number does not depend on the rules being tested. The dates written here must
        // cover the same period that make sets.
        const int ownIpras =
            db_->scalar(
                   u"select count(*) from prg p join k_ipra_mo m on m.prgid = p.id "
                   "where m.resp_mo_id = %1 and p.prgdt between '2026-01-01' and "
                   "'2026-12-31'"_qs.arg(own))
                .toInt();
        QVERIFY(ownIpras > 0);
        QCOMPARE(m->index(m->rowCount() - 1, 2).data().toInt(), ownIpras);
        // The charts count the same rows: one bar, the organisation's own.
        auto* bars =
            qobject_cast<QHorizontalStackedBarSeries*>(page_->cvStates->chart()->series().value(0));
        QVERIFY(bars);
        QCOMPARE(bars->barSets().at(0)->count(), 1);
        // Each set holds one state and has one bar, so adding the first value of all sets gives
        // the organisation's total over its states.
        double shown = 0;
        for (QBarSet* set : bars->barSets())
            shown += set->at(0);
        QCOMPARE(int(shown), ownIpras);

        // The page is released before the module it reads through, and then the ordinary module is
        // restored for the tests that follow.
        page_.reset();
        desk.reset();
        dm_ = std::make_unique<Tdm>(db_->settings());
    }

    void badPeriodIsRefused() {
        DialogScript script;
        // The period runs backwards by a year. The dates are set by hand because make would
        // overwrite them with the fixture's.
        page_->deFrom->setDate(QDate(2027, 1, 1));
        page_->deTo->setDate(QDate(2026, 1, 1));
        QTest::mouseClick(page_->bMake, Qt::LeftButton);
        QCOMPARE(script.texts(DialogScript::Kind::Refusal),
                 QStringList{u"Начало периода позже его окончания"_qs});
    }
};

QTEST_MAIN(TestReportsPage)
#include "test_reports_page.moc"
