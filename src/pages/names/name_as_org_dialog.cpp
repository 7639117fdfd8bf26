/*
 * Builds a form with the four editable texts of an organisation, the first filled from the
 * harvested name, and hands them back through plain getters. A change in one of the edits leads to
 * a check of all four together, which enables or disables the add button. Nothing is stored here:
 * the caller runs the dialog, reads the texts once it is accepted and writes them itself.
 */
#include "pages/names/name_as_org_dialog.h"

#include "pages/executors/org_fields.h"
#include "pages/font_scheme.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

NameAsOrgDialog::NameAsOrgDialog(const QString& harvestedName, QWidget* parent) : QDialog(parent) {
    setObjectName(u"fNameAsOrg"_qs);
    setWindowTitle(u"Новая организация справочника"_qs);
    auto* about = new QLabel(
        u"Организация войдёт в справочник организаций, наименование из ИПРА будет ей "
        "сопоставлено, и она будет предлагаться ответственной организацией."_qs,
        this);
    about->setWordWrap(true);
    about->setTextInteractionFlags(Qt::TextSelectableByMouse);  // text, not a caption
    lSentName = new QLabel(harvestedName.trimmed(), this);
    lSentName->setObjectName(u"lSentName"_qs);
    lSentName->setWordWrap(true);
    lSentName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The signal is connected after the starting text is in place, so creating the edits does not
    // call fieldsChanged, which needs all four of them and bOrgAdd.
    const auto edit = [this](const QString& name, const QString& text = {}) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        connect(e, &QLineEdit::textChanged, this, [this] { fieldsChanged(); });
        return e;
    };
    eOrgFName = edit(u"eOrgFName"_qs, harvestedName.trimmed());
    // The cursor would otherwise stand after the text and a long name would show its end.
    eOrgFName->setCursorPosition(0);
    eOrgShName = edit(u"eOrgShName"_qs);
    eOrgInn = edit(u"eOrgInn"_qs);
    eOrgOgrn = edit(u"eOrgOgrn"_qs);
    bOrgAdd = new QPushButton(u"Добавить"_qs, this);
    bOrgAdd->setObjectName(u"bOrgAdd"_qs);
    bOrgAdd->setDefault(true);
    bOrgCancel = new QPushButton(u"Отменить"_qs, this);
    bOrgCancel->setObjectName(u"bOrgCancel"_qs);
    // Without this the button would become the default on getting the focus, and Enter would
    // cancel.
    bOrgCancel->setAutoDefault(false);
    connect(bOrgAdd, &QPushButton::clicked, this, &QDialog::accept);
    connect(bOrgCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(u"Наименование из ИПРА"_qs, lSentName);
    form->addRow(u"Полное наименование"_qs, eOrgFName);
    form->addRow(u"Краткое наименование"_qs, eOrgShName);
    form->addRow(u"ИНН"_qs, eOrgInn);
    form->addRow(u"ОГРН"_qs, eOrgOgrn);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOrgAdd);
    buttons->addWidget(bOrgCancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(about);
    column->addLayout(form);
    column->addLayout(buttons);
    MarkCaptions(this);
    eOrgShName->setFocus();
    // No edit has signalled yet, so the first state of bOrgAdd is set here.
    fieldsChanged();
    resize(std::max(sizeHint().width(), 640), sizeHint().height());
}

// Returned as typed: only the starting text was trimmed.
QString NameAsOrgDialog::fullName() const {
    return eOrgFName->text();
}
QString NameAsOrgDialog::shortName() const {
    return eOrgShName->text();
}
QString NameAsOrgDialog::inn() const {
    return eOrgInn->text();
}
QString NameAsOrgDialog::ogrn() const {
    return eOrgOgrn->text();
}

void NameAsOrgDialog::fieldsChanged() {
    bOrgAdd->setEnabled(OrganisationFieldsFilled(fullName(), shortName(), inn(), ogrn()));
}

}  // namespace korvel
