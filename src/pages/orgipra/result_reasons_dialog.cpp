/*
 * Shows one dictionary of reasons as a list and lets the user add, rename or delete entries
 * through a shared text line. The ReasonBook given at construction decides the window title and
 * the dictionary worked on, so the same window serves both sets of reasons. List items carry the
 * reason's id beside its name, and renaming and deleting go by that id. A change goes straight to
 * the dictionary, which answers with a refusal text or nothing; the list is then read afresh, so
 * it shows what is stored.
 */
#include "pages/orgipra/result_reasons_dialog.h"

#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/reason_dictionary.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

ReasonBook ReasonBook::resultReasons() {
    return {u"Причины невыполнения"_qs, &ReasonDictionary::results()};
}

ReasonBook ReasonBook::closeReasons() {
    return {u"Причины закрытия ИПРА"_qs, &ReasonDictionary::closures()};
}

ResultReasonsDialog::ResultReasonsDialog(QWidget* parent, ReasonBook book)
    : QDialog(parent), book_(std::move(book)) {
    setObjectName(u"fResultReasons"_qs);
    setWindowTitle(book_.title);
    lwReasons = new QListWidget(this);
    lwReasons->setObjectName(u"lwReasons"_qs);
    eReason = new QLineEdit(this);
    eReason->setObjectName(u"eReason"_qs);
    eReason->setMaxLength(300);
    bAdd = new QPushButton(u"Добавить"_qs, this);
    bRename = new QPushButton(u"Переименовать"_qs, this);
    bDelete = new QPushButton(u"Удалить"_qs, this);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(u"Закрыть"_qs);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bAdd, bRename, bDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lwReasons);
    column->addWidget(eReason);
    column->addLayout(buttons);
    column->addWidget(close);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(bAdd, &QPushButton::clicked, this, action(this, [this] { bAddClick(); }));
    connect(bRename, &QPushButton::clicked, this, action(this, [this] { bRenameClick(); }));
    connect(bDelete, &QPushButton::clicked, this, action(this, [this] { bDeleteClick(); }));
    // Picking a reason copies its name into the line, so a rename starts from the present wording.
    connect(lwReasons, &QListWidget::currentTextChanged, eReason, &QLineEdit::setText);
    resize(560, 360);
    reload();
}

// Without a selectId no reason is preselected, so a rename or delete is refused until the user
// picks one.
void ResultReasonsDialog::reload(int selectId) {
    lwReasons->clear();
    for (const auto& [id, name] : book_.dictionary->load()) {
        auto* item = new QListWidgetItem(name, lwReasons);
        item->setData(Qt::UserRole, id);
        if (id == selectId)
            lwReasons->setCurrentItem(item);
    }
}

// 0 means that no row is current, so a reason's own id must never be 0.
int ResultReasonsDialog::chosenId() const {
    const QListWidgetItem* item = lwReasons->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void ResultReasonsDialog::bAddClick() {
    if (const auto refusal = book_.dictionary->add(eReason->text()))
        Dialogs::refuse(this, *refusal);
    reload();
}

void ResultReasonsDialog::bRenameClick() {
    const int id = chosenId();
    if (id == 0) {
        Dialogs::refuse(this, u"Не выбрана причина"_qs);
        return;
    }
    if (const auto refusal = book_.dictionary->rename(id, eReason->text()))
        Dialogs::refuse(this, *refusal);
    // The id survives a rename, so the same reason is selected again under its new name.
    reload(id);
}

void ResultReasonsDialog::bDeleteClick() {
    const int id = chosenId();
    if (id == 0) {
        Dialogs::refuse(this, u"Не выбрана причина"_qs);
        return;
    }
    // currentItem() cannot be null here: a nonzero chosenId() came from it.
    if (!Dialogs::askDestructive(this,
                                 u"Удалить причину «%1»?"_qs.arg(lwReasons->currentItem()->text())))
        return;
    if (const auto refusal = book_.dictionary->remove(id))
        Dialogs::refuse(this, *refusal);
    reload();
}

}  // namespace korvel
