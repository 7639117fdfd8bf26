// The handlers of "Список исполнителей".
#include "data/dm.h"
#include "pages/changed_row.h"
#include "pages/executors/executor_list.h"
#include "pages/executors/executors_page.h"
#include "pages/executors/org_fields.h"
#include "pages/executors/related_data.h"
#include "pages/executors/tag_panel.h"
#include "pages/grid/db_grid.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace korvel {

namespace {

const QString kById = u"select * from RHB_EXC order by id;"_qs;
const QString kByName = u"select * from RHB_EXC order by name;"_qs;

// A column of the current row for the panel; rows written here always hold
// all four texts, others may hold NULL, which shows as empty.
QString panelText(const Query& q, const QString& column) {
    const Field f = q.field(column);
    return f.isNull() ? QString() : f.asString().trimmed();
}

}  // namespace

void ExecutorsPage::tsExecutorsShow() {
    bind();
    // Read afresh on every visit, on the organisation it stood on.
    reopenKeepingRow(dm->adoqExecs, u"id"_qs);
    dbgExecsDblClick();
    bExCancelClick();
}

void ExecutorsPage::dbgExecsTitleClick(const QString& field) {
    QString sql;
    if (field == u"id")
        sql = kById;
    else if (field == u"name")
        sql = kByName;
    else
        return;
    Query& q = dm->adoqExecs;
    q.close();
    q.setSql(sql);
    q.open();
}

void ExecutorsPage::dbgExecsDblClick() {
    const Query& q = dm->adoqExecs;
    // An empty list has no row to load: the panel stays as it is.
    if (!q.eof()) {
        mExFName->setPlainText(panelText(q, u"name"_qs));
        mExShName->setPlainText(panelText(q, u"scode"_qs));
        eExInn->setText(panelText(q, u"inn"_qs));
        eExOgrn->setText(panelText(q, u"ogrn"_qs));
        pExec->Tag = q.field(u"id"_qs).asInteger();
        panelUdt_ = q.field(u"udt"_qs).value().toDateTime();
    }
    mExFNameChange();
    const bool may = mayChange();
    pExec->setEnabled(may);
    bExDel->setEnabled(may);
    if (!may)
        bExSave->setEnabled(false);
}

void ExecutorsPage::mExFNameChange() {
    bExSave->setEnabled(OrganisationFieldsFilled(mExFName->toPlainText(), mExShName->toPlainText(),
                                                 eExInn->text(), eExOgrn->text()));
    bExSave->setText(pExec->Tag != 0 ? u"Сохранить(обновить)"_qs : u"Сохранить(добавить)"_qs);
}

void ExecutorsPage::ClearExecPanel() {
    pExec->Tag = 0;
    panelUdt_ = QDateTime();
    mExFName->clear();
    mExShName->clear();
    eExInn->clear();
    eExOgrn->clear();
    dbgExecs->setEnabled(true);
    mExFNameChange();
    bExSave->setText(u"Сохранить"_qs);
}

void ExecutorsPage::bExSaveClick() {
    if (!mayChange())
        return;
    const QString name = mExFName->toPlainText(), shname = mExShName->toPlainText(),
                  inn = eExInn->text(), ogrn = eExOgrn->text();
    if (!OrganisationFieldsFilled(name, shname, inn, ogrn))
        return;
    if (!Dialogs::ask(this, u"Сохранить запись?"_qs))
        return;
    const int tag = pExec->Tag;
    Command& c = tag > 0 ? dm->adocExUpd : dm->adocExIns;
    // As typed: untrimmed, line breaks kept.
    c.setText(u"name"_qs, name);
    c.setText(u"shname"_qs, shname);
    c.setText(u"inn"_qs, inn);
    c.setText(u"ogrn"_qs, ogrn);
    if (tag > 0) {
        c.setInteger(u"id"_qs, tag);
        c.setDateTime(u"seen_udt"_qs, panelUdt_);
        if (c.executeCounted() != 1)
            RefuseChangedRow(this);  // changed or deleted meanwhile: the list shows it as it is
    } else {
        c.execute();
    }
    ClearExecPanel();
    refreshList();
}

void ExecutorsPage::bExDelClick() {
    if (!mayChange())
        return;
    // The grid's current row, not the organisation in the panel.
    const Field idField = dm->adoqExecs.field(u"id"_qs);
    if (idField.isNull())
        return;
    const int id = idField.asInteger();
    const QDateTime seenUdt = dm->adoqExecs.field(u"udt"_qs).value().toDateTime();
    if (curOrg && id == curOrg->id) {
        Dialogs::refuse(this, u"Совпадает с текущей организацией. Удалить невозможно"_qs);
        return;
    }
    if (relatedDataCount(id) != 0) {
        Dialogs::refuse(this, u"Есть связанные данные. Удалить невозможно"_qs);
        return;
    }
    if (const QString refusal = organisationUsersRefusal(organisationUsers(id));
        !refusal.isEmpty()) {
        Dialogs::refuse(this, refusal);
        return;
    }
    if (!Dialogs::askDestructive(this, u"Удалить запись?"_qs))
        return;
    Command& del = dm->adocExDel;
    del.setInteger(u"id"_qs, id);
    del.setDateTime(u"seen_udt"_qs, seenUdt);
    if (del.executeCounted() != 1)
        RefuseChangedRow(this);
    refreshList();
}

void ExecutorsPage::refreshList() {
    Query& q = dm->adoqExecs;
    {
        // Resumed however the re-read ends, so the grid never stays detached.
        struct Resume {
            Query& q;
            ~Resume() { q.enableControls(); }
        };
        q.disableControls();
        Resume resume{q};
        const Field current = q.field(u"id"_qs);
        const QVariant remembered = current.isNull() ? QVariant() : QVariant(current.asInteger());
        q.close();
        LoadExecutorList();
        q.open();
        if (remembered.isValid())
            q.locate(u"id"_qs, remembered);  // when it is gone the first row stays
    }
    dbgExecs->setFocus();
}

}  // namespace korvel
