/*
 * Shows the harvested names above the dictionary and writes the matches made between their current
 * rows. The constructor builds only widgets; the grids and memos get their data when the page is
 * first shown or refreshed. A handler disables its button, checks the user's level, gets a
 * confirmation, then sends one command with the row's id and the udt it was read with. A count
 * other than one is taken as a row changed meanwhile. The lists are then read again and the count
 * after them, and the check box decides whether bSetTName makes a match or changes one.
 */
#include "pages/names/names_page.h"
#include "pages/widgets.h"

#include "data/connection.h"
#include "data/dm.h"
#include "pages/changed_row.h"
#include "pages/executors/executor_list.h"
#include "pages/executors/org_fields.h"
#include "pages/grid/db_grid.h"
#include "pages/grid/db_memo.h"
#include "pages/names/name_as_org_dialog.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace korvel {

namespace {

// The memo takes the tooltip colours to look different from an input field. They go into a copy of
// the palette, which has no effect until setPalette.
DbMemo* infoMemo(QWidget* parent, const QString& name) {
    auto* m = named(new DbMemo(parent), name);
    QPalette p = m->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    m->setPalette(p);
    return m;
}

// This does not look for the former row again; refresh uses reopenKeepingRow where the place in
// the list matters.
void reopen(Query& q) {
    q.close();
    q.open();
}

// The button a handler disables while it runs is enabled again however the
// handler ends: after No, after the update, and after a failure.
class DisabledWhileRunning {
  public:
    // The guard does not own the button, which must outlive it. The destructor enables it whatever
    // its state was before, so this suits only buttons that are normally enabled.
    explicit DisabledWhileRunning(QPushButton* b) : b_(b) { b_->setEnabled(false); }
    ~DisabledWhileRunning() { b_->setEnabled(true); }
    // A copy would enable the button when it was destroyed, perhaps while the handler was still
    // running.
    DisabledWhileRunning(const DisabledWhileRunning&) = delete;
    DisabledWhileRunning& operator=(const DisabledWhileRunning&) = delete;

  private:
    QPushButton* b_;
};

}  // namespace

NamesPage::NamesPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsNames"_qs);
    lEmpTNames =
        named(new QLabel(u"Количество не установленных наименований"_qs, this), u"lEmpTNames"_qs);
    lEmpTnamesCount = named(new QLabel(this), u"lEmpTnamesCount"_qs);
    QFont countFont = lEmpTnamesCount->font();
    countFont.setPixelSize(22);
    countFont.setBold(true);
    lEmpTnamesCount->setFont(countFont);
    bNamesRefresh = refreshButton(this, u"bNamesRefresh"_qs);
    dbgEmpTNames = named(new DbGrid(this), u"dbgEmpTNames"_qs);
    dbmRName = infoMemo(this, u"dbmRName"_qs);
    bSetEvalName = named(new QPushButton(u"Принять как есть"_qs, this), u"bSetEvalName"_qs);
    // What the button does, since the name it keeps is no organisation to assign.
    bSetEvalName->setToolTip(
        u"Наименование из ИПРА войдёт в справочник как есть, под № 0.\nОтветственной "
        "организацией оно не предлагается: чтобы предлагалось,\nвыберите организацию "
        "справочника и нажмите «Установить соответствие»\nили, если её там нет, «В справочник "
        "организаций…»."_qs);
    bAddOrgName = named(new QPushButton(u"В справочник организаций…"_qs, this), u"bAddOrgName"_qs);
    bAddOrgName->setToolTip(
        u"Добавить организацию с этим наименованием в справочник организаций\nи сопоставить "
        "ей наименование: она будет предлагаться ответственной."_qs);
    lDescDictNames = named(new QLabel(u"Справочник организаций"_qs, this), u"lDescDictNames"_qs);
    dbgRnames = named(new DbGrid(this), u"dbgRnames"_qs);
    dbmTName = infoMemo(this, u"dbmTName"_qs);
    bSetTName = named(new QPushButton(u"Установить соответствие"_qs, this), u"bSetTName"_qs);

    // Must come before the layout, which adds the widgets created there, and before the loops that
    // set sizes on two of them.
    buildMatched();

    // Each grid in two thirds of the width, its memo and button beside it; the harvested
    // names above the dictionary, each half the height. The matched names, when shown,
    // take the place of the harvested ones.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    bar->addWidget(lEmpTNames);
    bar->addWidget(lEmpTnamesCount);
    bar->addSpacing(24);
    bar->addWidget(chbMatchedNames);
    bar->addStretch(1);
    bar->addWidget(bNamesRefresh);
    grid->addLayout(bar, 0, 0, 1, 2);
    grid->addWidget(dbgEmpTNames, 1, 0);
    // Both grids sit in one cell and would overlap if shown together, so chbMatchedNamesClick
    // always hides one as it shows the other.
    grid->addWidget(dbgMatchedNames, 1, 0);
    auto* harvested = new QVBoxLayout;
    // The memo and the empty stretch at the end both have factor 1, so they share the height the
    // visible buttons leave: with 300 pixels over, about 150 each.
    harvested->addWidget(dbmRName, 1);
    harvested->addWidget(bSetEvalName);
    harvested->addWidget(bAddOrgName);
    harvested->addWidget(bUndoTName);
    harvested->addStretch(1);
    grid->addLayout(harvested, 1, 1);
    grid->addWidget(lDescDictNames, 2, 0, 1, 2);
    grid->addWidget(dbgRnames, 3, 0);
    auto* dictionary = new QVBoxLayout;
    dictionary->addWidget(dbmTName, 1);
    dictionary->addWidget(bSetTName);
    dictionary->addStretch(1);
    grid->addLayout(dictionary, 3, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(3, 1);
    for (QWidget* w : {static_cast<QWidget*>(dbgEmpTNames), static_cast<QWidget*>(dbgMatchedNames),
                       static_cast<QWidget*>(dbgRnames), static_cast<QWidget*>(dbmRName),
                       static_cast<QWidget*>(dbmTName)})
        w->setMinimumWidth(1);  // the columns share by their stretch, not by their contents
    // A fixed height keeps the buttons at their normal size; spare height goes to the memo and the
    // stretch.
    for (QPushButton* b : {bSetEvalName, bAddOrgName, bSetTName, bUndoTName})
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(bSetEvalName, &QPushButton::clicked, this,
            action(this, [this] { bSetEvalNameClick(); }));
    connect(bAddOrgName, &QPushButton::clicked, this, action(this, [this] { bAddOrgNameClick(); }));
    connect(bSetTName, &QPushButton::clicked, this, action(this, [this] { bSetTNameClick(); }));
}

void NamesPage::bind() {
    // Both refresh and tsNamesShow start with this call, so whichever comes first does the binding
    // and later calls return here.
    if (bound_)
        return;
    bound_ = true;
    dbgEmpTNames->setDataSource(dm->dsEmpNames,
                                {centred({u"id"_qs, u"№"_qs, 60}),
                                 filling({u"rname"_qs, u"Наименование из ИПРА"_qs, 420}),
                                 {u"tid"_qs, u"№(справочник)"_qs, 130},
                                 {u"tname"_qs, u"Наименование (справочник)"_qs, 300}});
    dbgRnames->setDataSource(dm->dsTNames, {centred({u"tid"_qs, u"№"_qs, 60}),
                                            filling({u"tname"_qs, u"Наименование"_qs, 600})});
    // The memos share the grids' data sources, so they show the full text of the row the grid
    // stands on.
    dbmRName->setDataSource(dm->dsEmpNames, u"rname"_qs);
    // The dictionary names arrive blank-padded to 350 characters.
    dbmTName->setDataSource(dm->dsTNames, u"tname"_qs, true);
}

void NamesPage::refresh() {
    bind();
    // The row is found again by its key, tid in the dictionary and id among the names, since its
    // position may have changed.
    reopenKeepingRow(dm->adoqTNames, u"tid"_qs);
    reopenKeepingRow(dm->adoqEmpTNames, u"id"_qs);
    // While the box is unchecked this query stays closed, and checking the box opens it.
    if (showingMatched())
        reopenKeepingRow(dm->adoqMatchedNames, u"id"_qs);
    showCount();
}

// A missing curOrg gives false. Level 8 or 10 may match, 0 and 5 may not.
bool NamesPage::mayMatch() {
    return curOrg && curOrg->lvl != 0 && curOrg->lvl != 5;
}

// Counts the rows of the query as last opened, so it belongs after the reopen; called earlier it
// would show the old number.
void NamesPage::showCount() {
    lEmpTnamesCount->setText(QString::number(dm->adoqEmpTNames.recordCount()));
}

// Unlike refresh, showing the tab does not return to the rows the lists stood on.
void NamesPage::tsNamesShow() {
    bind();
    reopen(dm->adoqTNames);
    reopen(dm->adoqEmpTNames);
    if (showingMatched())
        reopen(dm->adoqMatchedNames);
    showCount();
}

void NamesPage::bSetEvalNameClick() {
    DisabledWhileRunning running(bSetEvalName);
    // Tested before the question, so a user who may not match is not asked anything.
    if (!mayMatch())
        return;
    if (!Dialogs::ask(
            this,
            u"Принять наименование как есть? Оно войдёт в справочник под № 0 и ответственной организацией предлагаться не будет."_qs))
        return;
    const Query& names = dm->adoqEmpTNames;
    // With no unmatched name there is no row to update.
    if (!names.eof()) {
        Command& set = dm->adocSetTname;
        set.setInteger(u"id"_qs, names.field(u"id"_qs).asInteger());
        // The name becomes its own entry: a row with id 17 keeps that id, and gets tid 0 and its
        // own rname as tname.
        set.setInteger(u"tid"_qs, 0);
        set.setText(u"tname"_qs, names.field(u"rname"_qs).asString());
        set.setDateTime(u"seen_udt"_qs, names.field(u"udt"_qs).value().toDateTime());
        if (set.executeCounted() != 1)
            RefuseChangedRow(this);  // both lists are read again below
    }
    // An accepted name leaves the upper list and enters the dictionary, so both are read again.
    reopen(dm->adoqEmpTNames);
    reopen(dm->adoqTNames);
    showCount();
}

void NamesPage::bAddOrgNameClick() {
    DisabledWhileRunning running(bAddOrgName);
    const Query& names = dm->adoqEmpTNames;
    // The empty list is ruled out before the dialog opens, because its starting text comes from
    // the current row.
    if (!mayMatch() || names.eof())
        return;
    NameAsOrgDialog dialog(names.field(u"rname"_qs).asString(), this);
    // The dialog's disabled button stops only clicks on it. Testing the fields again makes the
    // rule hold however the dialog came to be accepted.
    if (dialog.exec() != QDialog::Accepted ||
        !OrganisationFieldsFilled(dialog.fullName(), dialog.shortName(), dialog.inn(),
                                  dialog.ogrn()))
        return;
    Command& add = dm->adocNameAsOrg;
    add.setText(u"name"_qs, dialog.fullName());
    add.setText(u"shname"_qs, dialog.shortName());
    add.setText(u"inn"_qs, dialog.inn());
    add.setText(u"ogrn"_qs, dialog.ogrn());
    add.setInteger(u"id"_qs, names.field(u"id"_qs).asInteger());
    add.setDateTime(u"seen_udt"_qs, names.field(u"udt"_qs).value().toDateTime());
    // Declared outside the block so that the result outlives the transaction. The block ends the
    // transaction before the refusal is shown and before the lists are read, so they already see a
    // committed organisation.
    bool added = false;
    {
        Transaction transaction(dm->conPg);
        added = add.executeCounted() == 1;
        // Commit only when exactly one row was counted; otherwise the block is left without it.
        if (added)
            transaction.commit();
    }
    if (!added)
        RefuseChangedRow(this);  // matched meanwhile: no organisation is added either
    LoadExecutorList();          // the event editor and the grids offer the new organisation
    reopen(dm->adoqEmpTNames);
    reopen(dm->adoqTNames);
    showCount();
}

void NamesPage::bSetTNameClick() {
    // Decided before the guard is taken, since changeMatch disables the same button and checks the
    // level itself.
    if (showingMatched()) {
        changeMatch();
        return;
    }
    DisabledWhileRunning running(bSetTName);
    if (!mayMatch())
        return;
    if (!Dialogs::ask(this, u"Установить соответствие со справочником?"_qs))
        return;
    const Query& names = dm->adoqEmpTNames;
    const Query& dictionary = dm->adoqTNames;
    // A match needs a current row in both lists; if either is empty, nothing is written and only
    // the names are read again.
    if (!names.eof() && !dictionary.eof()) {
        Command& set = dm->adocSetTname;
        set.setInteger(u"id"_qs, names.field(u"id"_qs).asInteger());
        // The number and the text must come from the same dictionary row, as both are stored with
        // the name.
        set.setInteger(u"tid"_qs, dictionary.field(u"tid"_qs).asInteger());
        // As delivered, blank-padded: readers trim it.
        set.setText(u"tname"_qs, dictionary.field(u"tname"_qs).asString());
        set.setDateTime(u"seen_udt"_qs, names.field(u"udt"_qs).value().toDateTime());
        if (set.executeCounted() != 1) {
            // The name, or the organisation it was to be matched to, changed meanwhile.
            RefuseChangedRow(this);
            // Done only after a refusal. After a success the dictionary stays on its row, so
            // several names can be matched to one organisation in turn.
            reopen(dm->adoqTNames);
        }
    }
    reopen(dm->adoqEmpTNames);
    showCount();
}

}  // namespace korvel
