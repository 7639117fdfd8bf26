#include "pages/search_combo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace korvel {

namespace {

const QString kCompleterName = u"searchByTyping"_qs;

// The item a typed text names: the one it names whole (letter case aside), else the only
// one that contains it; -1 for none or several.
int namedItem(const QComboBox* combo, const QString& typed) {
    if (typed.isEmpty())
        return -1;
    const int whole = combo->findText(typed, Qt::MatchFixedString);
    if (whole >= 0)
        return whole;
    const QAbstractItemModel* m = combo->model();
    const QModelIndexList found =
        m->match(m->index(0, combo->modelColumn()), Qt::DisplayRole, typed, 2, Qt::MatchContains);
    return found.size() == 1 ? found.first().row() : -1;
}

// The typed text as a choice: the item it names, else the choice as it was.
void settle(QComboBox* combo) {
    const QString typed = combo->currentText();
    const int current = combo->currentIndex();
    if (current >= 0 && combo->itemText(current) == typed)
        return;
    const int named = namedItem(combo, typed.trimmed());
    if (named >= 0) {
        combo->setCurrentIndex(named);
        emit combo->activated(named);
        return;
    }
    combo->setEditText(current >= 0 ? combo->itemText(current) : QString());
}

// The search's completer, if the combo has one: it goes now, its connections with it.
void removeCompleter(QComboBox* combo) {
    auto* old = combo->findChild<QCompleter*>(kCompleterName, Qt::FindDirectChildrenOnly);
    if (!old)
        return;
    if (combo->lineEdit() && combo->lineEdit()->completer() == old)
        combo->lineEdit()->setCompleter(nullptr);
    old->disconnect();
    if (combo->lineEdit())
        QObject::disconnect(combo->lineEdit(), nullptr, old, nullptr);
    old->setObjectName(QString());
    old->deleteLater();
}

}  // namespace

void SearchByTyping(QComboBox* combo) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setPlaceholderText(u"Выберите из списка или введите часть названия"_qs);
    // A combo switched back from free text gets a new line edit: the search is set up on it
    // again, the completer made for the old one goes.
    removeCompleter(combo);
    auto* completer = new QCompleter(combo->model(), combo);
    completer->setObjectName(kCompleterName);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    completer->popup()->setTextElideMode(Qt::ElideRight);
    combo->setCompleter(completer);
    // The completer holds the connection, so taking it away ends the settling too.
    QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, completer, [combo] {
        settle(combo);
        combo->lineEdit()->setCursorPosition(0);
    });
    if (combo->property("searchByTyping").toBool())
        return;
    combo->setProperty("searchByTyping", true);
    // A long name chosen shows from its start, as a pick list shows it.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] {
        if (combo->isEditable() && combo->lineEdit())
            combo->lineEdit()->setCursorPosition(0);
    });
}

void StopSearchByTyping(QComboBox* combo) {
    removeCompleter(combo);
    // Its line edit goes with it; one made editable again starts as Qt makes it.
    combo->setEditable(false);
}

bool IsSearchedByTyping(const QComboBox* combo) {
    return combo->isEditable() && combo->completer() &&
           combo->completer()->objectName() == kCompleterName;
}

}  // namespace korvel
