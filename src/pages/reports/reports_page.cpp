/*
 * Builds the reports page and turns its controls into reports, charts and bureau documents. The
 * choices go through request() and are narrowed by RestrictedToViewer before any data is read for
 * them. bMakeClick stores the result in report_, which the table model reads through a pointer, so
 * the model must be detached before report_ is replaced or destroyed. Export and print work from
 * that stored report and the charts on screen, while the bureau buttons read the controls afresh.
 * Organisations are loaded once, on the first showing or the first click that needs them.
 */
#include "pages/reports/reports_page.h"
#include "pages/search_combo.h"

#include "data/dm.h"
#include "pages/flow_layout.h"
#include "pages/layout_helpers.h"
#include "pages/reports/bureau_preview.h"
#include "pages/reports/bureau_save.h"
#include "pages/reports/export_dialog.h"
#include "pages/reports/report_charts.h"
#include "pages/reports/report_model.h"
#include "pages/widgets.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/deadline_alert.h"
#include "records/event_types.h"
#include "records/org.h"
#include "reports/ipra_lookup.h"
#include "reports/report_builder.h"
#include "reports/report_export.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QTimer>

namespace korvel {

namespace {

QChartView* chartView(const QString& name) {
    auto* view = named(new QChartView, name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    return view;
}

// The view takes ownership of the new chart but releases the old one to the caller, so it is
// deleted here, after the swap. Without this each new report would leak a chart.
void replaceChart(QChartView* view, QChart* chart) {
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

}  // namespace

ReportsPage::ReportsPage(Shell& shell, QWidget* parent) : Page(parent) {
    Q_UNUSED(shell);
    setObjectName(u"tsReports"_qs);
    cbReport = named(new QComboBox, u"cbReport"_qs);
    // The enum value travels as item data, and kindChanged() and request() cast it back; the order
    // of the items can change freely.
    for (ReportKind k :
         {ReportKind::Summary, ReportKind::Overdue, ReportKind::Sheet, ReportKind::Results})
        cbReport->addItem(ReportTitle(k), int(k));
    cbBasis = named(new QComboBox, u"cbBasis"_qs);
    cbBasis->addItem(u"по дате выдачи ИПРА"_qs, int(PeriodBasis::Issued));
    cbBasis->addItem(u"по сроку окончания ИПРА"_qs, int(PeriodBasis::Ending));
    // On 15 March 2025 the period starts as 16 March 2024 to 15 March 2025.
    const QDate today = QDate::currentDate();
    // The last twelve months, today among them: a calendar year would be empty on 1 January.
    deFrom = named(new QDateEdit(today.addYears(-1).addDays(1)), u"deFrom"_qs);
    deTo = named(new QDateEdit(today), u"deTo"_qs);
    for (QDateEdit* d : {deFrom, deTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"dd.MM.yyyy"_qs);
    }
    cbOrg = named(new QComboBox, u"cbOrg"_qs);
    fitLongItems(cbOrg);
    SearchByTyping(cbOrg);
    cbOrg->setMinimumContentsLength(40);
    cbGroup = named(new QComboBox, u"cbGroup"_qs);
    // Zero as item data means no restriction to one group.
    cbGroup->addItem(u"Все группы"_qs, 0);
    for (int page = 0; page < int(kEventTypes.size()); ++page)
        cbGroup->addItem(TypeCaption(page), TypeOfPage(page));
    eIpra = named(new QLineEdit, u"eIpra"_qs);
    eIpra->setPlaceholderText(u"№ ИПРА"_qs);
    bMake = named(new QPushButton(u"Сформировать"_qs), u"bMake"_qs);
    bExport = named(new QPushButton(u"Экспорт…"_qs), u"bExport"_qs);
    bPrint = named(new QPushButton(u"Печать…"_qs), u"bPrint"_qs);
    bBureau = named(new QPushButton(u"Сведения для бюро…"_qs), u"bBureau"_qs);
    bBureau->setToolTip(
        u"Сведения о выполнении мероприятий для бюро медико-социальной "
        "экспертизы по каждой ИПРА, выданной в период и готовой к отправке: "
        "просмотр и печать"_qs);
    // The same documents as files, as «korvel report bureau» writes them.
    bBureauSave = named(new QPushButton(u"Файлы для бюро…"_qs), u"bBureauSave"_qs);
    bBureauSave->setToolTip(
        u"Сведения для бюро по ИПРА, выданным в период и готовым к отправке, в папку: реестр "
        "XLSX (строка на ИПРА и группу) или файл PDF либо XML на каждую ИПРА"_qs);
    auto* saveMenu = new QMenu(bBureauSave);
    for (const BureauSaveChoice& c : BureauSaveChoices()) {
        QAction* a = saveMenu->addAction(c.caption);
        a->setObjectName(u"actBureauSave_"_qs + c.word);
        // The word is copied into the lambda, so each menu item keeps its own format.
        connect(a, &QAction::triggered, this,
                action(this, [this, word = c.word] { bBureauSaveClick(word); }));
    }
    bBureauSave->setMenu(saveMenu);
    lHeading = named(new QLabel, u"lHeading"_qs);
    lHeading->setWordWrap(true);
    lHeading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tvReport = named(new QTableView, u"tvReport"_qs);
    model_ = new ReportModel(this);
    tvReport->setModel(model_);
    tvReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvReport->setMinimumHeight(140);
    tvReport->verticalHeader()->hide();
    tvReport->verticalHeader()->setDefaultSectionSize(tvReport->fontMetrics().height() + 8);
    // Wrapped names take new heights when their columns change width.
    auto* refit = new QTimer(this);
    // A zero-interval single shot gathers a burst of resize signals: each one restarts the timer,
    // and the rows are measured once when control returns to the event loop.
    refit->setSingleShot(true);
    refit->setInterval(0);
    connect(refit, &QTimer::timeout, this, [this] { fitReportRows(); });
    // The overload without arguments is chosen on purpose: start(int) would accept the signal's
    // first argument, the section's index, as an interval in milliseconds.
    connect(tvReport->horizontalHeader(), &QHeaderView::sectionResized, refit,
            qOverload<>(&QTimer::start));
    cvStates = chartView(u"cvStates"_qs);
    cvMonths = chartView(u"cvMonths"_qs);
    bSaveStates = named(new QPushButton(u"Сохранить диаграмму…"_qs), u"bSaveStates"_qs);
    bSaveMonths = named(new QPushButton(u"Сохранить диаграмму…"_qs), u"bSaveMonths"_qs);

    // The choices flow onto further lines in a narrow window.
    auto* choices = new QWidget;
    auto* flow = new FlowLayout(choices, 18);
    flow->setContentsMargins(0, 0, 0, 0);
    // Wraps a label and its controls in one box, so that the flow layout moves them to the next
    // line together and never parts a caption from its field.
    const auto field = [flow](std::initializer_list<QWidget*> widgets) {
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : widgets)
            row->addWidget(w);
        flow->addWidget(box);
    };
    field({new QLabel(u"Отчёт"_qs), cbReport});
    field({new QLabel(u"Период"_qs), cbBasis, new QLabel(u"с"_qs), deFrom, new QLabel(u"по"_qs),
           deTo});
    field({new QLabel(u"Организация"_qs), cbOrg});
    field({new QLabel(u"Группа"_qs), cbGroup});
    field({new QLabel(u"№ ИПРА"_qs), eIpra});
    field({bMake, bExport, bPrint, bBureau, bBureauSave});

    pCharts = named(new QWidget, u"pCharts"_qs);
    auto* charts = pCharts;
    auto* chartRow = new QHBoxLayout(charts);
    chartRow->setContentsMargins(0, 0, 0, 0);
    for (auto [view, save] : {std::pair{cvStates, bSaveStates}, std::pair{cvMonths, bSaveMonths}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(view, 1);
        column->addWidget(save, 0, Qt::AlignLeft);
        chartRow->addLayout(column, 1);
    }
    auto* split = named(new QSplitter(Qt::Vertical), u"splReport"_qs);
    split->setChildrenCollapsible(false);
    split->addWidget(tvReport);
    split->addWidget(charts);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    // On a low screen the page scrolls rather than squeezing the table and the charts.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(choices);
    column->addWidget(lHeading);
    column->addWidget(split, 1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scrolling(content, u"sbReports"_qs));

    // There is nothing to export or print until bMakeClick has stored a report; it enables both
    // buttons as its last step.
    bExport->setEnabled(false);
    bPrint->setEnabled(false);
    connect(cbReport, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(bMake, &QPushButton::clicked, this, action(this, [this] { bMakeClick(); }));
    connect(bExport, &QPushButton::clicked, this, action(this, [this] { bExportClick(); }));
    connect(bPrint, &QPushButton::clicked, this, action(this, [this] { bPrintClick(); }));
    connect(bBureau, &QPushButton::clicked, this, action(this, [this] { bBureauClick(); }));
    connect(bSaveStates, &QPushButton::clicked, this,
            action(this, [this] { saveChart(cvStates, u"ИПРА по организациям"_qs); }));
    connect(bSaveMonths, &QPushButton::clicked, this,
            action(this, [this] { saveChart(cvMonths, u"ИПРА по месяцам окончания"_qs); }));
    // The combo box was filled before its signal was connected, so the first selection went
    // unheard and the enabled states are set by hand here.
    kindChanged();
}

// Members are destroyed before the base class deletes its child objects, so the model and the
// table outlive report_. The model has to let go of the pointer first.
ReportsPage::~ReportsPage() {
    model_->setReport(nullptr);
}

// The flag is set only after the load returns: if the query throws, the next showing tries again,
// and loadOrganisations clears the box before filling it.
void ReportsPage::tabShown() {
    if (!loaded_) {
        loadOrganisations();
        loaded_ = true;
    }
}

void ReportsPage::loadOrganisations() {
    cbOrg->clear();
    // Having no login also locks the box, on an empty entry; bMakeClick and bureauSelection refuse
    // to work in that state.
    const bool own = !curOrg || curOrg->lvl == 0;
    if (own) {
        // A level 0 login reports on its own organisation only.
        cbOrg->addItem(curOrg ? curOrg->name : QString(), curOrg ? curOrg->id : 0);
        cbOrg->setEnabled(false);
        return;
    }
    // Id 0 stands for all organisations, the same value request() passes on as orgId.
    cbOrg->addItem(u"Все организации"_qs, 0);
    Query q(dm->conPg, u"adoqRepOrgs"_qs, u"select id, name from rhb_exc order by name"_qs);
    CloseOnExit closer(q);
    q.open();
    for (q.first(); !q.eof(); q.next())
        cbOrg->addItem(q[u"name"_qs].asString().trimmed(), q[u"id"_qs].asInteger());
}

// A sheet concerns one IPRA found by its number, so the period and the group do not apply. The
// organisation stays enabled for every kind because the lookup by number takes it as well.
void ReportsPage::kindChanged() {
    const bool sheet = ReportKind(cbReport->currentData().toInt()) == ReportKind::Sheet;
    eIpra->setEnabled(sheet);
    for (QWidget* w : std::initializer_list<QWidget*>{cbBasis, deFrom, deTo, cbGroup})
        w->setEnabled(!sheet);
}

// Gives the raw choices: the viewer's restriction is not applied yet, and prgId is left for
// bMakeClick to fill in. Callers that read data must pass the result through RestrictedToViewer
// first.
ReportRequest ReportsPage::request() const {
    ReportRequest r;
    r.kind = ReportKind(cbReport->currentData().toInt());
    r.basis = PeriodBasis(cbBasis->currentData().toInt());
    r.from = deFrom->date();
    r.to = deTo->date();
    r.orgId = cbOrg->currentData().toInt();
    r.group = cbGroup->currentData().toInt();
    return r;
}

void ReportsPage::bMakeClick() {
    // An unfilled organisation box has no current data, which toInt() turns into 0, the value for
    // all organisations; hence the list is loaded before the request is read.
    if (!loaded_)
        tabShown();
    if (!curOrg)
        throw Error(u"Не выполнен вход"_qs);
    ReportRequest r = RestrictedToViewer(request(), *curOrg);
    if (r.kind == ReportKind::Sheet && eIpra->text().trimmed().isEmpty())
        throw Error(u"Укажите № ИПРА"_qs);
    const ReadRoute::Choice from = dm->reads.choose();
    if (!from.notice.isEmpty())
        Dialogs::warn(this, from.notice);
    Connection& con = from.connection;
    // The lookup gets the organisation from the restricted request, not from the combo box, so the
    // viewer's limits hold for a typed number too.
    if (r.kind == ReportKind::Sheet)
        r.prgId = FindIpraByNumber(con, eIpra->text(), r.orgId);
    const ReportContext context{Today(), alertPeriod, curOrg->name};
    // The report is built in a local first: if this throws, the previous report, its table and its
    // charts stay as they were.
    Report made = BuildReport(con, r, context);
    // The model holds the address of report_, so it is detached while the contents are moved in.
    // Attaching it again makes it take up the new columns and rows, which the header loop below
    // relies on.
    model_->setReport(nullptr);
    report_ = std::move(made);
    model_->setReport(&report_);
    // The figures as narrow as their numbers; the names share the width left and wrap, so
    // that two organisations that begin alike are told apart (a long report keeps one line
    // a row, its names whole in their hints).
    QHeaderView* header = tvReport->horizontalHeader();
    bool stretched = false;
    // Only the first text column stretches. With the columns text, figure, text, the first takes
    // the spare width and the other two fit their contents.
    for (int c = 0; c < model_->columnCount(); ++c) {
        const bool name = report_.columns.at(c).kind == ColumnKind::Text && !stretched;
        stretched = stretched || name;
        header->setSectionResizeMode(c,
                                     name ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    fitReportRows();
    // The title and the period on the first line; a long line below (an organisation's name
    // of 350 characters) is cut, and the hint holds the heading whole.
    constexpr int kLongestLine = 150;
    // The label shows this as rich text, so the title and the period are escaped; a "<" in a name
    // would otherwise be read as markup.
    QString first = u"<b>"_qs + report_.title.toHtmlEscaped() + u"</b>"_qs;
    if (!report_.period.isEmpty())
        first += u" — "_qs + report_.period.toHtmlEscaped();
    QStringList heading{first};
    QStringList whole{report_.title, report_.period};
    for (const QString& line : report_.preamble) {
        if (line.isEmpty())
            continue;
        whole.append(line);
        // The cut comes before the escaping, so it cannot split an entity such as "&amp;". A line
        // of 350 characters keeps its first 149 and the ellipsis, 150 in all.
        heading.append((line.size() > kLongestLine ? line.left(kLongestLine - 1) + u'…' : line)
                           .toHtmlEscaped());
    }
    // A report without a period would otherwise leave a blank line in the hint.
    whole.removeAll(QString());
    lHeading->setText(heading.join(u"<br>"_qs));
    lHeading->setToolTip(whole.join(u'\n'));
    // The charts follow the period and the organisation; they say nothing of one IPRA's
    // sheet, which gets their room.
    pCharts->setVisible(r.kind != ReportKind::Sheet);
    // Both charts read through the connection that served the table. The second one takes the
    // organisation and today's date; the chosen period does not reach it.
    if (r.kind != ReportKind::Sheet) {
        replaceChart(cvStates, StatesChart(IprasByOrganisationAndState(con, r)));
        replaceChart(cvMonths, MonthsChart(IprasEndingByMonth(con, r.orgId, Today())));
    }
    bExport->setEnabled(true);
    bPrint->setEnabled(true);
}

// Works on a copy, so report_ itself never carries pictures. The shown report is recognised by its
// title, since the controls may have been changed after it was made. A sheet gets no charts: its
// chart panel is hidden and may still hold those of an earlier report.
Report ReportsPage::reportWithCharts() const {
    Report r = report_;
    if (r.title != ReportTitle(ReportKind::Sheet))
        r.charts = {ChartImage(cvStates), ChartImage(cvMonths)};
    return r;
}

void ReportsPage::bExportClick() {
    ExportWithDialog(this, reportWithCharts(), report_.sheetName);
}

// The temporary report lives until the call returns, which is after the preview has closed, so the
// preview's reference to it stays valid.
void ReportsPage::bPrintClick() {
    PrintWithPreview(this, reportWithCharts());
}

// Only the dates and the organisation are carried over; the basis, the group and the kind of
// report have no effect on the bureau documents. The restriction is the same one bMakeClick
// applies.
BureauSelection ReportsPage::bureauSelection() const {
    if (!curOrg)
        throw Error(u"Не выполнен вход"_qs);
    const ReportRequest r = RestrictedToViewer(request(), *curOrg);
    BureauSelection s;
    s.from = r.from;
    s.to = r.to;
    s.orgId = r.orgId;
    s.today = Today();
    return s;
}

void ReportsPage::bBureauClick() {
    if (!loaded_)
        tabShown();
    const BureauSelection s = bureauSelection();
    const std::vector<BureauDocument> documents = ReadBureauForScreen(this, s);
    if (documents.empty()) {
        Dialogs::inform(this,
                        u"Нет ИПРА, готовых к отправке в бюро, выданных с %1 по %2"_qs.arg(
                            s.from.toString(u"dd.MM.yyyy"_qs), s.to.toString(u"dd.MM.yyyy"_qs)));
        return;
    }
    // The question comes at kBureauPreviewAsk documents or more; below that the preview opens at
    // once.
    if (documents.size() >= kBureauPreviewAsk &&
        !Dialogs::ask(this, u"Готовых к отправке ИПРА: %1. Показать сведения по всем?"_qs.arg(
                                documents.size())))
        return;
    PreviewBureauDocuments(this, documents);
}

void ReportsPage::bBureauSaveClick(const QString& word) {
    if (!loaded_)
        tabShown();
    // The returned list is not needed here, as SaveBureauFiles tells the user the outcome itself.
    SaveBureauFiles(this, bureauSelection(), word);
}

// Runs after each new report and, through the timer, after column widths change. Above 2000 rows
// wrapping is switched off and the heights are left alone, because measuring every row would be
// slow.
void ReportsPage::fitReportRows() {
    constexpr int kWrappedRows = 2000;
    const bool wrap = model_->rowCount() <= kWrappedRows;
    tvReport->setWordWrap(wrap);
    if (!wrap)
        return;
    tvReport->resizeRowsToContents();
    // At most three lines a row, so that a long name leaves room for the others; the hint
    // holds it whole.
    const int most = 3 * tvReport->fontMetrics().lineSpacing() + 8;
    // With a line spacing of 16 the limit is 3 * 16 + 8 = 56 pixels: a row measured at 88 is cut
    // to 56, while one of 40 keeps its height.
    for (int r = 0; r < model_->rowCount(); ++r)
        if (tvReport->rowHeight(r) > most)
            tvReport->setRowHeight(r, most);
}

void ReportsPage::saveChart(QChartView* view, const QString& name) {
    QString path = Dialogs::chooseSaveFile(this, u"Сохранить диаграмму"_qs,
                                           QDir::home().filePath(name + u".png"_qs),
                                           u"Рисунок PNG (*.png)"_qs);
    if (path.isEmpty())
        return;
    // "chart" becomes "chart.png", and "chart.PNG" is kept as typed.
    if (!path.endsWith(u".png"_qs, Qt::CaseInsensitive))
        path += u".png"_qs;
    // Written under a temporary name and renamed once whole: a failure leaves no piece behind.
    QSaveFile file(path);
    // The steps run in order and stop at the first failure. The target is replaced only by
    // commit(); if an earlier step fails, the file object's destructor discards the temporary
    // file.
    if (!file.open(QIODevice::WriteOnly) || !ChartImage(view).save(&file, "PNG") || !file.commit())
        throw Error(CannotWriteText(path, file.errorString()));
    Dialogs::informSaved(this, path);
}

}  // namespace korvel
