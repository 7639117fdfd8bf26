/*
 * Turns typing into few searchChanged() signals. A text change restarts a single-shot timer; the
 * timeout, Enter and Esc all end in flush(), which compares the trimmed text with sent_, the text
 * last announced, and emits only on a difference. clearQuietly() resets field, timer and sent_
 * together, so that the three agree without a signal.
 */
#include "pages/lists/search_bar.h"

#include "pages/widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace korvel {

SearchBar::SearchBar(QWidget* parent) : QWidget(parent) {
    setObjectName(u"pSearch"_qs);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    eSearch = named(new QLineEdit(this), u"eSearch"_qs);
    eSearch->setPlaceholderText(u"Поиск: СНИЛС, фамилия имя отчество, № ИПРА, № протокола, Id"_qs);
    eSearch->setClearButtonEnabled(true);
    eSearch->installEventFilter(this);
    lFound = named(new QLabel(this), u"lFound"_qs);
    lFound->setMinimumWidth(lFound->fontMetrics().horizontalAdvance(u"Найдено: 000000"_qs));
    row->addWidget(eSearch, 1);
    row->addWidget(lFound);
    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(kDelayMs);
    // Starting a running timer restarts it: keys at 0, 100 and 200 ms give one flush at about 500
    // ms.
    connect(eSearch, &QLineEdit::textChanged, pause_, qOverload<>(&QTimer::start));
    connect(pause_, &QTimer::timeout, this, &SearchBar::flush);
    connect(eSearch, &QLineEdit::returnPressed, this, &SearchBar::flush);
}

QString SearchBar::text() const {
    return eSearch->text().trimmed();
}

void SearchBar::setFound(int rows, bool more) {
    lFound->setText(u"Найдено: %1"_qs.arg(rows) + (more ? u"…"_qs : QString()));
}

void SearchBar::flush() {
    // Enter may come before the timeout; without the stop a second flush would follow.
    pause_->stop();
    if (text() == sent_)
        return;
    sent_ = text();
    emit searchChanged(sent_);
}

void SearchBar::clearQuietly() {
    // Unblocked, clear() would emit textChanged and start the timer again.
    const QSignalBlocker quiet(eSearch);
    eSearch->clear();
    pause_->stop();
    sent_.clear();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eSearch && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !eSearch->text().isEmpty()) {
        // clear() has just started the pause; flushing at once shows the whole list without the
        // wait. Esc on an empty field is passed on.
        eSearch->clear();
        flush();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korvel
