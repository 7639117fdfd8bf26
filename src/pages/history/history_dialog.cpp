/*
 * Lays out a read-only text over a Close button; the history lines are joined into one text, or a
 * notice stands there when the list is empty.
 */
#include "pages/history/history_dialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

HistoryDialog::HistoryDialog(const QString& ipraNumber, const QStringList& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"fHistory"_qs);
    setWindowTitle(ipraNumber.isEmpty() ? u"История"_qs : u"История: ИПРА %1"_qs.arg(ipraNumber));
    mHistory = new QPlainTextEdit(this);
    mHistory->setObjectName(u"mHistory"_qs);
    mHistory->setReadOnly(true);
    // Each history line stays on one row; a long one scrolls sideways.
    mHistory->setLineWrapMode(QPlainTextEdit::NoWrap);
    mHistory->setPlainText(lines.isEmpty() ? u"Записей нет"_qs : lines.join(u'\n'));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(u"Закрыть"_qs);
    // The standard Close button has the reject role, so the box reports a click on it as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mHistory);
    layout->addWidget(buttons);
    resize(760, 420);
}

}  // namespace korvel
