#include "pages/search_combo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace korvel {

namespace {

// The typed text as a choice: the item it names whole (letter case aside), else the choice
// as it was.
void settle(QComboBox* combo) {
    const QString typed = combo->currentText();
    const int current = combo->currentIndex();
    if (current >= 0 && combo->itemText(current) == typed)
        return;
    const int named =
        typed.trimmed().isEmpty() ? -1 : combo->findText(typed.trimmed(), Qt::MatchFixedString);
    if (named >= 0) {
        combo->setCurrentIndex(named);
        emit combo->activated(named);
        return;
    }
    combo->setEditText(current >= 0 ? combo->itemText(current) : QString());
}

}  // namespace

void SearchByTyping(QComboBox* combo) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setPlaceholderText(u"Выберите из списка или введите часть названия"_qs);
    // A combo switched back from free text gets a new line edit: the search is set up on it
    // again, the completer made for the old one goes.
    if (auto* old = combo->findChild<QCompleter*>(u"searchByTyping"_qs, Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto* completer = new QCompleter(combo->model(), combo);
    completer->setObjectName(u"searchByTyping"_qs);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    completer->popup()->setTextElideMode(Qt::ElideRight);
    combo->setCompleter(completer);
    QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [combo] {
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

}  // namespace korvel
