/*
 * Builds a page with a grid of organisations on one side of a splitter and an edit panel with a
 * delete button on the other. The constructor creates the widgets, lays them out, connects their
 * signals to the page's handlers and registers a set-up and a tear-down step with the shell. The
 * grid has no data until bind() runs, from the set-up step or from refresh(), whichever comes
 * first. refresh() then passes on to refreshList(), and mayChange() tells from the current
 * organisation's level whether editing is permitted.
 */
#include "pages/executors/executors_page.h"
#include "pages/flow_layout.h"
#include "pages/layout_helpers.h"
#include "pages/ui_state.h"
#include "pages/widgets.h"

#include "data/dm.h"
#include "pages/executors/executor_list.h"
#include "pages/executors/tag_panel.h"
#include "pages/grid/db_grid.h"
#include "platform/action.h"
#include "records/org.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

namespace korvel {

ExecutorsPage::ExecutorsPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsExecutors"_qs);
    Label6 = named(new QLabel(u"Организации исполнители мероприятий"_qs, this), u"Label6"_qs);
    bExecsRefresh = refreshButton(this, u"bExecsRefresh"_qs);
    dbgExecs = named(new DbGrid(this), u"dbgExecs"_qs);

    pExec = named(new TagPanel(this), u"pExec"_qs);
    pExec->setFrameShape(QFrame::StyledPanel);
    lDescFName = named(new QLabel(u"Полное наименование"_qs, pExec), u"lDescFName"_qs);
    mExFName = named(new QPlainTextEdit(pExec), u"mExFName"_qs);
    lDescShName = named(new QLabel(u"Краткое наименование"_qs, pExec), u"lDescShName"_qs);
    mExShName = named(new QPlainTextEdit(pExec), u"mExShName"_qs);
    lDescINN = named(new QLabel(u"ИНН"_qs, pExec), u"lDescINN"_qs);
    eExInn = named(new QLineEdit(pExec), u"eExInn"_qs);
    lDescOgrn = named(new QLabel(u"ОГРН"_qs, pExec), u"lDescOgrn"_qs);
    eExOgrn = named(new QLineEdit(pExec), u"eExOgrn"_qs);
    bExSave = named(new QPushButton(u"Сохранить"_qs, pExec), u"bExSave"_qs);
    bExSave->setEnabled(false);
    bExCancel = named(new QPushButton(u"Отменить"_qs, pExec), u"bExCancel"_qs);
    bExDel = named(new QPushButton(u"Удалить организацию"_qs, this), u"bExDel"_qs);
    // The heights follow the font: four text lines for the full name and two for the short one,
    // plus 12 pixels each. A line spacing of 16 gives 76 and 44 pixels.
    const int line = mExFName->fontMetrics().lineSpacing();
    mExFName->setMinimumHeight(4 * line + 12);
    mExShName->setMinimumHeight(2 * line + 12);
    // This caps the visible width at about twenty digits; it does not limit how much can be typed.
    for (QLineEdit* e : {eExInn, eExOgrn})
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(20, u'0')) + 16);

    auto* panel = new QVBoxLayout(pExec);
    panel->addWidget(lDescFName);
    panel->addWidget(mExFName, 2);
    panel->addWidget(lDescShName);
    panel->addWidget(mExShName, 1);
    panel->addWidget(lDescINN);
    panel->addWidget(eExInn);
    panel->addWidget(lDescOgrn);
    panel->addWidget(eExOgrn);
    // It is created without a parent because pExec already has a layout; addLayout() below takes
    // ownership of it.
    auto* buttons = new FlowLayout(nullptr, 8);
    buttons->addWidget(bExSave);
    buttons->addWidget(bExCancel);
    panel->addLayout(buttons);

    // The list in two thirds of the width, the edit panel and the delete button beside it.
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Label6, 1);
    bar->addWidget(bExecsRefresh);
    listColumn->addLayout(bar);
    listColumn->addWidget(dbgExecs, 1);
    auto* side = new QWidget;
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->addWidget(pExec);
    auto* del = new QHBoxLayout;
    del->addWidget(bExDel);
    del->addStretch(1);
    sideColumn->addLayout(del);
    // The stretch takes the spare height, so the panel and the delete button stay at the top of
    // the column.
    sideColumn->addStretch(1);
    splExecs = named(new QSplitter(Qt::Horizontal, this), u"splExecs"_qs);
    splExecs->setChildrenCollapsible(false);
    splExecs->addWidget(list);
    splExecs->addWidget(scrolling(side, u"sbExec"_qs));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(splExecs);
    rememberSplitter(splExecs, u"splExecs"_qs, {2, 1});

    // The handler needs the clicked field, so this goes through runAction; the handlers without
    // arguments are wrapped by action().
    connect(dbgExecs, &DbGrid::titleClick, this,
            [this](const QString& field) { runAction(this, [&] { dbgExecsTitleClick(field); }); });
    // The row and field of the signal are dropped: DbGrid makes the clicked row current in the
    // data source before it emits dblClick.
    connect(dbgExecs, &DbGrid::dblClick, this, action(this, [this] { dbgExecsDblClick(); }));
    // textChanged also fires when code sets the text, so the handler runs while the panel is being
    // filled or cleared, not just on typing.
    for (QPlainTextEdit* m : {mExFName, mExShName})
        connect(m, &QPlainTextEdit::textChanged, this, action(this, [this] { mExFNameChange(); }));
    for (QLineEdit* e : {eExInn, eExOgrn})
        connect(e, &QLineEdit::textChanged, this, action(this, [this] { mExFNameChange(); }));
    connect(bExSave, &QPushButton::clicked, this, action(this, [this] { bExSaveClick(); }));
    connect(bExCancel, &QPushButton::clicked, this, action(this, [this] { bExCancelClick(); }));
    connect(bExDel, &QPushButton::clicked, this, action(this, [this] { bExDelClick(); }));

    // Binding waits for this step because bind() dereferences dm.
    shell_.addSetUp(SetUpStep::ExecutorList, [this] {
        bind();
        LoadExecutorList();
    });
    // The lambda captures nothing, so it does not depend on the page still being alive.
    shell_.addTearDown([] { ReleaseExecutorList(); });
}

// Gives the grid its source and columns once. The flag matters because each setDataSource() call
// builds a new model and reads the saved column layout again.
void ExecutorsPage::bind() {
    if (bound_)
        return;
    bound_ = true;
    // The name column takes the spare width, and inn and ogrn grow beyond 130 and 150 pixels when
    // their samples need more. The udt column is part of the model without being displayed.
    dbgExecs->setDataSource(dm->dsExecs, {centred({u"id"_qs, u"№"_qs, 60}),
                                          filling({u"name"_qs, u"Наименование"_qs, 420}),
                                          {u"scode"_qs, u"Сокр. наименование"_qs, 200},
                                          wholeText({u"inn"_qs, u"ИНН"_qs, 130}, kInnSample),
                                          wholeText({u"ogrn"_qs, u"ОГРН"_qs, 150}, kOgrnSample),
                                          hiddenColumn(u"udt"_qs)});
}

// Binding first lets a refresh work even when it comes before the set-up step.
void ExecutorsPage::refresh() {
    bind();
    refreshList();
}

// Without a current organisation the answer is no; level 7 is refused and level 8 is accepted.
bool ExecutorsPage::mayChange() {
    return curOrg && curOrg->lvl >= 8;
}

}  // namespace korvel
