/*
 * Keeps the date in day_ and treats the text field as a view of it. Accepted input from typing,
 * the calendar or the buttons ends in setDay, which stores the day, rewrites the field and emits
 * dayChanged if the value differs. Rejected typing rewrites the field from day_, so the two agree
 * again.
 */
#include "pages/orgipra/date_edit.h"

#include "records/deadline_alert.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace korvel {

namespace {

const QString kFormat = u"dd.MM.yyyy"_qs;

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QWidget(parent) {
    edit_ = new QLineEdit(this);
    // Optional digits: a half-typed or emptied field still ends the editing.
    edit_->setInputMask(u"00.00.0000;_"_qs);
    bCalendar_ = new QToolButton(this);
    bCalendar_->setArrowType(Qt::DownArrow);
    bToday_ = new QToolButton(this);
    bToday_->setText(u"Сегодня"_qs);
    bClear_ = new QToolButton(this);
    bClear_->setText(u"Очистить"_qs);

    popup_ = new QMenu(this);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setGridVisible(true);
    // A menu holds actions rather than widgets, so the calendar is wrapped in one; the action
    // takes ownership of it.
    auto* holder = new QWidgetAction(popup_);
    holder->setDefaultWidget(calendar_);
    popup_->addAction(holder);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(edit_, 1);
    row->addWidget(bCalendar_);
    row->addWidget(bToday_);
    row->addWidget(bClear_);

    connect(edit_, &QLineEdit::editingFinished, this, [this] { commitTyped(); });
    connect(bCalendar_, &QToolButton::clicked, this, [this] { openCalendar(); });
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate date) {
        // Close the popup first: a listener to dayChanged may open a message box, as EventEditor
        // does.
        popup_->close();
        setDay(dayOfDate(date));
    });
    connect(bToday_, &QToolButton::clicked, this, [this] { setDay(Today()); });
    connect(bClear_, &QToolButton::clicked, this, [this] { clear(); });
    showDay();
}

QString DateEdit::text() const {
    return isEmpty() ? QString() : dayText(day_);
}

void DateEdit::setDay(Day day) {
    if (day == day_) {
        showDay();  // a typed text that meant the same date is shown in its own form again
        return;
    }
    // The new value is stored before the signal, so a listener that reads day() or calls setDay
    // again works from it.
    day_ = day;
    showDay();
    emit dayChanged(day_);
}

void DateEdit::commitTyped() {
    const QString typed = edit_->text();
    // Under the input mask an empty field still reads as "..", so the dots and blanks go before
    // the test. A half-typed "12.." leaves "12" and fails at the date parsing instead.
    QString digits = typed;
    digits.remove(u'.').remove(u' ');
    if (digits.isEmpty()) {
        clear();
        return;
    }
    const QDate date = QDate::fromString(typed, kFormat);
    // 30.12.1899 is a valid date but equals kNoDate, so it is refused here rather than emptying
    // the field.
    if (!date.isValid() || dayOfDate(date) == kNoDate) {
        showDay();  // not a date: the field shows what it held before
        return;
    }
    setDay(dayOfDate(date));
}

void DateEdit::showDay() {
    edit_->setText(text());
}

void DateEdit::openCalendar() {
    // Without a date the calendar opens on the current day, which does not enter the field until
    // it is clicked.
    calendar_->setSelectedDate(isEmpty() ? QDate::currentDate() : dateOfDay(day_));
    popup_->popup(mapToGlobal(QPoint(0, height())));
}

}  // namespace korvel
