// «Показать сопоставленные»: the names already matched, with the dictionary
// entry each was given; a match can be changed or undone, after a question.
#include "data/dm.h"
#include "pages/changed_row.h"
#include "pages/grid/db_grid.h"
#include "pages/names/names_page.h"
#include "pages/widgets.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace korvel {

namespace {

// The current row is not remembered between the two calls.
void reread(Query& q) {
    q.close();
    q.open();
}

}  // namespace

// Both widgets start hidden to agree with the unchecked box; from then on chbMatchedNamesClick
// keeps them in step with it.
void NamesPage::buildMatched() {
    chbMatchedNames =
        named(new QCheckBox(u"Показать сопоставленные"_qs, this), u"chbMatchedNames"_qs);
    dbgMatchedNames = named(new DbGrid(this), u"dbgMatchedNames"_qs);
    dbgMatchedNames->hide();
    bUndoTName = named(new QPushButton(u"Отменить соответствие"_qs, this), u"bUndoTName"_qs);
    bUndoTName->hide();
    // The clicked signal does not come from setChecked, so code that sets the box must also call
    // chbMatchedNamesClick to switch the lists.
    connect(chbMatchedNames, &QCheckBox::clicked, this,
            action(this, [this] { chbMatchedNamesClick(); }));
    connect(bUndoTName, &QPushButton::clicked, this, action(this, [this] { bUndoTNameClick(); }));
}

bool NamesPage::showingMatched() const {
    return chbMatchedNames->isChecked();
}

void NamesPage::chbMatchedNamesClick() {
    const bool matched = showingMatched();
    // The columns are set up the first time the box is checked; later clicks find the data source
    // present and skip this.
    if (matched && !dbgMatchedNames->dataSource())
        dbgMatchedNames->setDataSource(dm->dsMatchedNames,
                                       {centred({u"id"_qs, u"№"_qs, 60}),
                                        {u"rname"_qs, u"Наименование из ИПРА"_qs, 420},
                                        {u"tid"_qs, u"№(справочник)"_qs, 130},
                                        {u"tname"_qs, u"Наименование (справочник)"_qs, 300}});
    // The query is open only while its grid is shown. The page's refresh and tsNamesShow keep to
    // this by asking showingMatched before they reopen it.
    if (matched)
        reread(dm->adoqMatchedNames);
    else
        dm->adoqMatchedNames.close();
    dbgMatchedNames->setVisible(matched);
    dbgEmpTNames->setVisible(!matched);
    bUndoTName->setVisible(matched);
    bSetEvalName->setVisible(!matched);
    bAddOrgName->setVisible(!matched);
    // One button serves both lists: bSetTNameClick reads the same check box to choose between a
    // new match and a change, so caption and action agree.
    bSetTName->setText(matched ? u"Изменить соответствие"_qs : u"Установить соответствие"_qs);
}

// The current matched name gets the current dictionary row instead.
void NamesPage::changeMatch() {
    bSetTName->setEnabled(false);
    // The guard enables the button again on each of the early returns below as well as at the end.
    const auto enable = qScopeGuard([this] { bSetTName->setEnabled(true); });
    // These are the levels mayMatch refuses; the null test comes first because lvl is read through
    // the pointer.
    if (!curOrg || curOrg->lvl == 0 || curOrg->lvl == 5)
        return;
    const Query& names = dm->adoqMatchedNames;
    const Query& dictionary = dm->adoqTNames;
    if (names.eof() || dictionary.eof())
        return;
    // Trimmed for the question only; the command below gets the field's text as it was read.
    const QString to = dictionary.field(u"tname"_qs).asString().trimmed();
    if (!Dialogs::ask(this,
                      u"Изменить соответствие «%1» на «%2»?"_qs.arg(
                          names.field(u"rname"_qs).asString().trimmed(), to),
                      Dialogs::Icon::Information))
        return;
    Command& set = dm->adocChangeTname;
    set.setInteger(u"id"_qs, names.field(u"id"_qs).asInteger());
    set.setInteger(u"tid"_qs, dictionary.field(u"tid"_qs).asInteger());
    set.setText(u"tname"_qs, dictionary.field(u"tname"_qs).asString());
    // The udt read with the row goes along, and a count other than 1 is taken to mean that the row
    // has changed since.
    set.setDateTime(u"seen_udt"_qs, names.field(u"udt"_qs).value().toDateTime());
    if (set.executeCounted() != 1)
        RefuseChangedRow(this);
    // Reread after a refusal too, so that the next try starts from the current rows and their udt.
    reread(dm->adoqMatchedNames);
    reread(dm->adoqTNames);
}

// The current matched name goes back to the names not yet matched.
void NamesPage::bUndoTNameClick() {
    bUndoTName->setEnabled(false);
    const auto enable = qScopeGuard([this] { bUndoTName->setEnabled(true); });
    if (!curOrg || curOrg->lvl == 0 || curOrg->lvl == 5)
        return;
    const Query& names = dm->adoqMatchedNames;
    if (names.eof())
        return;
    if (!Dialogs::ask(this,
                      u"Отменить соответствие «%1»? Название вернётся к не установленным."_qs.arg(
                          names.field(u"rname"_qs).asString().trimmed()),
                      Dialogs::Icon::Information))
        return;
    Command& undo = dm->adocUndoTname;
    undo.setInteger(u"id"_qs, names.field(u"id"_qs).asInteger());
    undo.setDateTime(u"seen_udt"_qs, names.field(u"udt"_qs).value().toDateTime());
    if (undo.executeCounted() != 1)
        RefuseChangedRow(this);
    // The name moves from one list to the other, so the unmatched names are read again although
    // their grid is hidden, and the count after them. changeMatch can leave both alone, since its
    // name stays matched.
    reread(dm->adoqMatchedNames);
    reread(dm->adoqTNames);
    reread(dm->adoqEmpTNames);
    showCount();
}

}  // namespace korvel
