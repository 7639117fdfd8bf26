// The user guide's screenshots, made from the program itself at 1366×768 so that they never
// show an older screen: each role signs in with its demo login on a database of generated
// IPRAs, and the screens the guide speaks of are written as PNGs where the package and
// «Справка» take them. Every picture the guide names is made here and every one made is
// named there; each screen is checked for cut or overlapping texts, and «Справка» shows
// every picture no wider than its text.
#include "app/help_dialog.h"
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "import/import_run.h"
#include "import/run_report.h"
#include "pages/distribute/distribute_page.h"
#include "pages/font_scheme.h"
#include "pages/grid/db_grid.h"
#include "pages/names/name_as_org_dialog.h"
#include "pages/names/names_page.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_grid_rows.h"
#include "pages/orgipra/event_tab_widget.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/overview/overview_page.h"
#include "pages/reports/reports_page.h"
#include "platform/dialogs.h"
#include "records/event_types.h"
#include "records/org.h"
#include "support/ipra_generator.h"
#include "support/layout_checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

using namespace korvel;
using namespace korvel::test;

namespace {

class QuietReport : public RunReport {
  public:
    void log(const QString&) override {}
    void progress(int, int) override {}
    void message(const QString& text) override { messages << text; }
    QStringList messages;
};

const QString kImages = QStringLiteral(KORVEL_GUIDE_IMAGES);
const QString kGuide = QStringLiteral(KORVEL_GUIDE_SOURCE);

// A maximised window on a 1366×768 screen: less the task bar and the title bar.
const QSize kWindow(1366, 768 - 70);

// The pictures the guide's chapters name (images/….png).
QStringList namedPictures() {
    QStringList names;
    static const QRegularExpression picture(uR"(!\[[^\]]*\]\(images/([^)]+\.png)\))"_qs);
    for (const QString& chapter : QDir(kGuide).entryList({u"*.md"_qs}, QDir::Files)) {
        QFile f(QDir(kGuide).filePath(chapter));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = picture.globalMatch(text); it.hasNext();)
            names << it.next().captured(1);
    }
    names.sort();
    return names;
}

}  // namespace

class TestGuideScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<TfMain> window_;
    QTemporaryDir folder_;
    QStringList written_, problems_;

    void save(QWidget* w, const QString& name) {
        QCoreApplication::processEvents();
        QTest::qWait(50);  // queued fits (memo heights) settle
        for (int pass = 0; pass < 8; ++pass)
            QCoreApplication::sendPostedEvents();
        const QImage shot = w->grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY2(shot.save(QDir(kImages).filePath(name)), qPrintable(name));
        written_ << name;
        for (const QString& problem : layoutProblems(w))
            problems_ << name + u": "_qs + problem;
    }

    // The program afresh, signed in with a demo login as a desk signs in.
    void signIn(const QString& login, const QString& password, const QString& shot = {}) {
        window_.reset();
        dm_.reset();
        curOrg.reset();
        dm_ = std::make_unique<Tdm>(db_->deskSettings(SignInMode::Shared));
        TfLogin dialog(*dm_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.eLogin, login);
        QTest::keyClicks(dialog.ePassw, password);
        if (!shot.isEmpty())
            save(&dialog, shot);
        QTest::mouseClick(dialog.bbOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(curOrg);
        window_ = std::make_unique<TfMain>();
        window_->resize(kWindow);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QTRY_COMPARE(window_->size(), kWindow);
    }
    static void selectWhere(DbGrid* grid, const QString& field, const QVariant& value) {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->rawValue(r, field).toString().trimmed() == value.toString()) {
                grid->setFocus();
                grid->selectRow(r);
                return;
            }
        QFAIL(qPrintable(u"no row with %1 = %2"_qs.arg(field, value.toString())));
    }
    void openTab(QWidget* page) {
        window_->pcMain->setCurrentWidget(page);
        QCOMPARE(window_->pcMain->currentWidget(), page);
    }

  private slots:
    void initTestCase() {
        QVERIFY(QDir().mkpath(kImages));
        for (const QString& old : QDir(kImages).entryList({u"*.png"_qs}, QDir::Files))
            QFile::remove(QDir(kImages).filePath(old));
        ApplyFontScheme();  // as the program does at start-up, before the login dialog
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
        IpraGeneratorOptions options;
        options.seed = 7;
        options.senderCount = 4;
        options.today = QDate::currentDate();
        const QStringList files = WriteIpraFolder(folder_.path(), 40, options);
        QCOMPARE(files.size(), 40);
        QuietReport report;
        QCOMPARE(
            RunImportCommand(report, [&] { return std::optional<QStringList>(files); }, {}).added,
            40);
        // Three senders matched to organisations of the dictionary, the fourth not yet.
        db_->exec(u"insert into k_mo_names (rname) select distinct send_mo from k_ipra_mo"_qs);
        db_->exec(
            u"update k_mo_names n set tid=e.id, tname=e.name from rhb_exc e where e.id = case "
            "when n.rname like '%Городская клиническая%' then 2 when n.rname like "
            "'%Кинешемская%' then 3 when n.rname like '%Шуйская%' then 4 end"_qs);
        // Thirty of the forty distributed, the hospital's with events in every state.
        db_->exec(
            u"update k_ipra_mo m set resp_mo_id=e.id, resp_mo=e.name from (select id, "
            "row_number() over (order by id) n from prg) p, rhb_exc e where m.prgid=p.id and "
            "p.n <= 30 and e.id = case when p.n <= 14 then 2 when p.n <= 22 then 3 else 4 end"_qs);
        db_->exec(
            u"insert into k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, resdesc, "
            "note, dt, state, dicid) select m.prgid, 99, 9, '', 2, '', 1, '', '', "
            "greatest(coalesce(g.pfrom, current_date - 20), least(coalesce(g.pto, current_date), "
            "current_date - 20)), (m.prgid % 4), 6 from k_ipra_mo m join k_ipra_evnt g on "
            "g.prgid=m.prgid and g.typeid=99 where m.resp_mo_id=2"_qs);
        curOrg.reset();
    }

    void cleanupTestCase() {
        window_.reset();
        dm_.reset();
        db_.reset();
    }

    void theScreensOfTheGuide() {
        DialogScript script;

        // The organisation records an event.
        signIn(u"MO"_qs, u"DEMO0"_qs, u"start-login.png"_qs);
        OrgIpraPage& exec = *window_->tsOrgIpra;
        openTab(&exec);
        // A case with an event still being recorded, that event open.
        const int caseId =
            db_->scalar(u"select min(prgid) from k_evdt where state=0 and exid=2"_qs).toInt();
        QVERIFY(caseId > 0);
        selectWhere(exec.dbgOrgIpra, u"id"_qs, caseId);
        exec.dbgOrgIpraCellClick();
        exec.pcEvnts->setCurrentIndex(PageOfType(99));
        save(window_.get(), u"executor-case.png"_qs);
        EventGrid* events = exec.gridOfType(99);
        int row = 0;
        while (row < events->rowCount() && IsAddEventRow(events->rowAt(row)))
            ++row;
        QVERIFY(row < events->rowCount());
        exec.sgEvents1SelectCell(events, 1, row);
        QVERIFY(exec.pEvnt->isOpen());
        save(window_.get(), u"executor-editor.png"_qs);
        exec.pEvnt->bEvCancClick();

        // The distributor chooses several IPRAs for one organisation, and looks over them all.
        signIn(u"DISTR"_qs, u"DEMO5"_qs);
        DistributePage& d = *window_->tsDistribute;
        openTab(&d);
        QVERIFY(d.dbgDistrIpra->model()->rowCount() >= 3);
        d.dbgDistrIpra->setFocus();
        d.dbgDistrIpra->selectRow(0);
        QTest::keyClick(d.dbgDistrIpra, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(d.dbgDistrIpra, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(d.selectedRows().size(), size_t(3));
        d.cbRespMOlist->setCurrentIndex(
            d.cbRespMOlist->findText(u"ОГБУЗ «Нерехтская центральная районная больница»"_qs));
        save(window_.get(), u"distributor-batch.png"_qs);
        openTab(window_->tsOverview);
        QVERIFY(window_->tsOverview->twOverview->rowCount() >= 4);
        // Four rows leave the table's room to the chart's bars.
        QTRY_VERIFY(window_->tsOverview->chOverview->height() >
                    window_->tsOverview->twOverview->height());
        save(window_.get(), u"distributor-overview.png"_qs);

        // The reviewer matches the sender names.
        signIn(u"REVIEW"_qs, u"DEMO8"_qs);
        openTab(window_->tsNames);
        QCOMPARE(window_->tsNames->dbgEmpTNames->model()->rowCount(), 1);
        save(window_.get(), u"reviewer-names.png"_qs);
        // A name of an organisation the dictionary lacks, made one in the same step.
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<NameAsOrgDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->eOrgShName->setText(u"ГП № 1 г. Иваново"_qs);
            d->eOrgInn->setText(u"3706001234"_qs);
            d->eOrgOgrn->setText(u"1023701234567"_qs);
            save(d, u"reviewer-new-org.png"_qs);
            shown = true;
            d->reject();
        });
        window_->tsNames->bAddOrgName->click();
        QVERIFY(shown);

        // Full access makes a report.
        signIn(u"ADMIN"_qs, u"DEMO10"_qs);
        ReportsPage& reports = *window_->tsReports;
        openTab(&reports);
        reports.bMake->click();
        QVERIFY(reports.bExport->isEnabled());
        save(window_.get(), u"admin-reports.png"_qs);

        // «Справка» shows every picture of each chapter, no wider than its text.
        {
            HelpDialog help(10, window_.get());
            help.mHelp->setSearchPaths({QFileInfo(kImages).path()});
            help.show();
            QVERIFY(QTest::qWaitForWindowExposed(&help));
            int pictures = 0;
            for (int c = 0; c < help.lbHelpChapters->count(); ++c) {
                help.lbHelpChapters->setCurrentRow(c);
                QTextDocument* doc = help.mHelp->document();
                for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
                    for (auto it = b.begin(); !it.atEnd(); ++it) {
                        const QTextCharFormat f = it.fragment().charFormat();
                        if (!f.isImageFormat())
                            continue;
                        ++pictures;
                        const QTextImageFormat image = f.toImageFormat();
                        QVERIFY2(
                            image.width() > 0 && image.width() <= help.mHelp->viewport()->width(),
                            qPrintable(image.name()));
                    }
            }
            QCOMPARE(pictures, int(namedPictures().size()));
        }

        QCOMPARE(script.unanswered(), 0);
        window_->close();
        written_.sort();
        QCOMPARE(written_, namedPictures());
        QVERIFY2(problems_.isEmpty(), qPrintable(problems_.join(u'\n')));
    }
};

QTEST_MAIN(TestGuideScreens)
#include "test_guide_screens.moc"
