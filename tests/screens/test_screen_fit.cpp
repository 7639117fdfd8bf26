// Every page of the main window at the screen sizes users have, with the longest values
// users meet: 350-character organisation names, the longest surnames of the fixtures, two
// addresses, two documents, a representative, all four event types. Nothing may be cut or
// overlap (layoutProblems). With KORVEL_SCREENSHOTS set to a folder, each screen is saved
// there as a PNG, to be looked at.
#include "app/help_dialog.h"
#include "app/main_window.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "import/import_run.h"
#include "import/run_report.h"
#include "pages/distribute/distribute_page.h"
#include "pages/executors/executors_page.h"
#include "pages/grid/db_grid.h"
#include "pages/grid/db_memo.h"
#include "pages/names/names_page.h"
#include "pages/orgipra/case_panels.h"
#include "pages/orgipra/event_editor.h"
#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_type_tab.h"
#include "pages/orgipra/orgipra_page.h"
#include "pages/overview/overview_page.h"
#include "pages/reports/reports_page.h"
#include "pages/tools/import_journal.h"
#include "pages/tools/tools_page.h"
#include "platform/dialogs.h"
#include "records/org.h"
#include "support/ipra_generator.h"
#include "support/layout_checks.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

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

// A name as long as the dictionary keeps (350 characters), ending in a letter.
QString organisationName(const QString& town) {
    QString name =
        (u"Областное государственное бюджетное учреждение здравоохранения "
         "«%1 центральная районная больница имени заслуженного врача Российской "
         "Федерации» отделение медицинской реабилитации взрослого населения "_qs.arg(town))
            .repeated(3);
    name.truncate(349);
    return name.trimmed() + u'я';
}

QString sql(const QString& text) {
    QString quoted = text;
    return u'\'' + quoted.replace(u'\'', u"''"_qs) + u'\'';
}

}  // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    QTemporaryDir folder_;
    int orgId_ = 0;
    QString orgName_;

    GeneratedIpra longest(int index) {
        GeneratedIpra ipra = GenerateIpra(index);
        ipra.male = false;
        ipra.lastName = index % 2 ? u"Кудрявцева-Виноградова"_qs : u"Виноградова"_qs;
        ipra.firstName = u"Светлана"_qs;
        ipra.secondName = u"Александровна"_qs;
        ipra.number = u"12345.11.37/2019"_qs;
        ipra.protocolNum = u"1187.12.37/2019"_qs;
        ipra.snils = u"176-402-318 07"_qs;
        ipra.senderName = organisationName(u"Красносельская"_qs);
        ipra.phones = {u"+7 (4942) 31-22-33"_qs, u"+7 (910) 955-44-33"_qs};
        GeneratedAddress living;
        living.typeId = 1;
        living.typeName = u"Адрес места жительства"_qs;
        living.fullText =
            u"156000, Костромская область, Красносельский район, посёлок городского типа "
            "Красное-на-Волге, улица Луначарского, дом 115, корпус 2, квартира 147"_qs;
        GeneratedAddress reg = living;
        reg.typeId = 5;
        reg.typeName = u"Адрес места постоянной регистрации"_qs;
        reg.fullText =
            u"157000, Костромская область, город Буй, улица Октябрьской Революции, "
            "дом 22, квартира 3"_qs;
        ipra.livingAddress = living;
        ipra.regAddress = reg;
        ipra.identityDoc.title = u"Паспорт гражданина Российской Федерации"_qs;
        ipra.identityDoc.issuer =
            u"Отделом УФМС России по Костромской области в Красносельском районе"_qs;
        GeneratedRepresentative r;
        r.personId = u"rep-%1"_qs.arg(index);
        r.lastName = u"Кудрявцев"_qs;
        r.firstName = u"Константин"_qs;
        r.secondName = u"Владимирович"_qs;
        r.snils = u"045-118-902 33"_qs;
        r.identityDoc = ipra.identityDoc;
        r.authorityDoc = {u"Доверенность"_qs, u"44 АА"_qs, u"1234567"_qs,
                          u"Нотариус Красносельского нотариального округа"_qs, QDate(2019, 4, 1)};
        ipra.representative = r;
        ipra.groups = {};
        const char16_t* names[] = {u"Медицинская реабилитация", u"Реконструктивная хирургия",
                                   u"Протезирование и ортезирование",
                                   u"Санаторно-курортное лечение"};
        for (int type = 34; type <= 37; ++type)
            ipra.groups.push_back({type, QString::fromUtf16(names[type - 34]), true,
                                   QDate(2019, 3, 1), QDate(2029, 12, 31), ipra.senderName});
        return ipra;
    }

    static void selectWhere(DbGrid* grid, const QString& field, const QVariant& value) {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->rawValue(r, field).toString().trimmed() == value.toString()) {
                grid->setFocus();
                grid->selectRow(r);
                QCOMPARE(grid->query()->currentRow(), r);
                return;
            }
        QFAIL(qPrintable(u"no row with %1 = %2"_qs.arg(field, value.toString())));
    }

    void show(TfMain& w, QWidget* page) {
        w.pcMain->setCurrentWidget(page);
        QCoreApplication::processEvents();
        QTest::qWait(20);  // queued fits (memo heights) settle
    }

    // Where every visible widget of the window is.
    static QList<QRect> placesOf(const QWidget& w) {
        QList<QRect> places;
        for (const QWidget* c : w.findChildren<QWidget*>())
            if (c->isVisible())
                places << rectIn(c, &w);
        return places;
    }

    void check(TfMain& w, const QString& screen) {
        // What the layouts do after the last change has settled: one change (a panel's
        // minimum width) may start a chain of passes, which a busy machine runs slowly.
        QList<QRect> before = placesOf(w);
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(30);
            // A text change reaches a nested layout one posted request per level, and a
            // request posted while others are delivered waits for the next pass; a busy
            // machine may give qWait a single pass, which would look settled halfway.
            for (int pass = 0; pass < 8; ++pass)
                QCoreApplication::sendPostedEvents();
            QList<QRect> now = placesOf(w);
            if (now == before)
                break;
            before = std::move(now);
        }
        const QString shots = qEnvironmentVariable("KORVEL_SCREENSHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            w.grab().save(shots + u'/' + screen + u".png"_qs);
        }
        // Every screen is looked at before the test fails, so one run names every fault.
        for (const QString& problem : layoutProblems(&w))
            problems_ << screen + u": "_qs + problem;
    }

    QStringList problems_;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
        orgName_ = organisationName(u"Нерехтская"_qs);
        orgId_ = db_->scalar(
                        u"insert into rhb_exc (name, scode, inn, ogrn) values (%1, "
                        "'ОГБУЗ «Нерехтская ЦРБ» отделение реабилитации', '4401234567', "
                        "'1024400000000') returning id"_qs.arg(sql(orgName_)))
                     .toInt();
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            const QString path = folder_.filePath(u"ipra_%1.xml"_qs.arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(IpraDocument(longest(i)));
            files << path;
        }
        QuietReport report;
        // As a run, so that «Журнал загрузок» has rows to fit.
        QCOMPARE(
            RunImportCommand(report, [&] { return std::optional<QStringList>(files); }, {}).added,
            3);
        QVERIFY2(report.messages.isEmpty(), qPrintable(report.messages.join(u'\n')));
        // The sender as stored (the record keeps a limited length of it), matched to the
        // organisation.
        db_->exec(
            u"insert into k_mo_names (rname, tid, tname) select distinct send_mo, %1, %2 "
            "from k_ipra_mo"_qs.arg(QString::number(orgId_), sql(orgName_)));
        db_->exec(u"insert into k_mo_names (rname) values (%1)"_qs.arg(
            sql(organisationName(u"Вохомская"_qs))));
        // Two of the three are distributed to the organisation, with events of every type.
        db_->exec(
            u"update k_ipra_mo set resp_mo_id=%1, resp_mo=%2 where prgid in (select id "
            "from prg order by id limit 2)"_qs.arg(QString::number(orgId_), sql(orgName_)));
        db_->exec(
            u"insert into k_evdt (prgid, typeid, stypeid, name, exid, exname, resid, "
            "resdesc, note, dt, state, dicid) select p.id, t, 0, "
            "'Восстановительная терапия с применением физических методов лечения и "
            "лечебной физкультуры в условиях дневного стационара', 0, %1, 0, "
            "'Положительный результат с частичным восстановлением функций', '', "
            "'2020-06-01', s, 0 from prg p, unnest(array[2,3,4,99]) t, "
            "generate_series(0, 3) s"_qs.arg(sql(orgName_)));
        auto org = std::make_unique<TOrg>();
        org->id = orgId_;
        org->name = orgName_;
        org->lvl = 10;
        curOrg = std::move(org);
    }

    void cleanupTestCase() {
        dm_.reset();
        db_.reset();
    }

    void everyPageFits_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1600x900") << QSize(1600, 900);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("2560x1440") << QSize(2560, 1440);
    }
    void everyPageFits() {
        QFETCH(QSize, screen);
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        // A maximised window: the screen less the task bar and the title bar.
        const QSize window = (QSizeF(screen) / scale).toSize() - QSize(0, 70);
        const QString tag =
            u"%1x%2@%3"_qs.arg(screen.width()).arg(screen.height()).arg(int(scale * 100));
        DialogScript script;
        TfMain w;
        w.resize(window);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.size(), window);

        show(w, w.tsTools);
        check(w, tag + u"-import"_qs);
        // «Журнал загрузок» shows every column of its runs, beside the files or above them
        // (at the scale of 100 %; larger, a narrow screen scrolls them).
        if (scale == 1.0 && w.tsTools->journal->sgRuns->horizontalScrollBar()->isVisible())
            problems_ << tag +
                             u"-import: the runs of «Журнал загрузок» do not show every column"_qs;

        // The names page with a 350-character name in each memo.
        NamesPage& names = *w.tsNames;
        show(w, &names);
        selectWhere(names.dbgRnames, u"tid"_qs, orgId_);
        QCOMPARE(names.dbmTName->toPlainText().trimmed(), orgName_);
        selectWhere(names.dbgEmpTNames, u"rname"_qs, organisationName(u"Вохомская"_qs));
        QCOMPARE(names.dbmRName->toPlainText(), organisationName(u"Вохомская"_qs));
        check(w, tag + u"-names"_qs);

        // The executors page with that organisation in the edit panel.
        ExecutorsPage& execs = *w.tsExecutors;
        show(w, &execs);
        selectWhere(execs.dbgExecs, u"id"_qs, orgId_);
        execs.dbgExecsDblClick();
        QCOMPARE(execs.mExFName->toPlainText(), orgName_);
        check(w, tag + u"-executors"_qs);

        show(w, w.tsDistribute);
        w.tsDistribute->rgrpDistIpraItems->button(0)->click();
        QVERIFY(w.tsDistribute->pDistRepr->isVisible());
        QCOMPARE(w.tsDistribute->lSendMo->text(), orgName_);
        check(w, tag + u"-distribution"_qs);

        OrgIpraPage& exec = *w.tsOrgIpra;
        show(w, &exec);
        QVERIFY(exec.dbgOrgIpra->model()->rowCount() >= 2);
        exec.dbgOrgIpraCellClick();
        QTest::qWait(50);
        QVERIFY(exec.casePanels->pOrgRepr->isVisible());
        check(w, tag + u"-execution"_qs);
        EventTypeTab* tab = exec.eventTabs[0];
        exec.sgEvents1SelectCell(tab->sgEvents, 1, 1);
        QVERIFY(exec.pEvnt->isOpen());
        QVERIFY(QRect(QPoint(0, 0), exec.size()).contains(exec.pEvnt->geometry()));
        check(w, tag + u"-editor"_qs);
        exec.pEvnt->bEvCancClick();

        // The report page: the summary of the organisation with the longest name, and the charts.
        ReportsPage& reports = *w.tsReports;
        show(w, &reports);
        reports.deFrom->setDate(QDate(2000, 1, 1));
        reports.deTo->setDate(QDate(2030, 12, 31));
        reports.cbOrg->setCurrentIndex(reports.cbOrg->findData(orgId_));
        reports.bMake->click();
        QVERIFY(reports.bExport->isEnabled());
        check(w, tag + u"-reports"_qs);

        // «Обзор» with the organisation of the longest name, and the list one of its numbers opens.
        OverviewPage& overview = *w.tsOverview;
        show(w, &overview);
        QVERIFY(overview.twOverview->rowCount() >= 2);
        check(w, tag + u"-overview"_qs);

        // The distribution page with several rows chosen for one assignment.
        show(w, w.tsDistribute);
        w.tsDistribute->rgrpDistIpraItems->button(0)->click();
        w.tsDistribute->dbgDistrIpra->selectAll();
        QVERIFY(w.tsDistribute->selectedRows().size() >= 2);
        check(w, tag + u"-distribution-batch"_qs);

        // «Справка» over the window, at three quarters of it.
        {
            HelpDialog help(10, &w);
            help.show();
            QVERIFY(QTest::qWaitForWindowExposed(&help));
            QTest::qWait(20);
            const QString shots = qEnvironmentVariable("KORVEL_SCREENSHOTS");
            if (!shots.isEmpty())
                help.grab().save(shots + u'/' + tag + u"-help.png"_qs);
            for (const QString& problem : layoutProblems(&help))
                problems_ << tag + u"-help: "_qs + problem;
            QVERIFY(help.width() <= window.width() && help.height() <= window.height());
        }

        QCOMPARE(script.unanswered(), 0);
        w.close();
        const QStringList problems = std::exchange(problems_, {});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenFit)
#include "test_screen_fit.moc"
