#pragma once

#include "data/days.h"

#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QMenu;
class QToolButton;

namespace korvel {

// A date-only edit that can be empty: DD.MM.YYYY typed or picked from a calendar, with the
// buttons "Сегодня" and "Очистить". Empty is the system's "no date", day 0 (30.12.1899).
// dayChanged comes whenever the date changes, by the user (Enter or leaving the field after
// typing, a calendar pick, either button) or by setDay; a typed text that is no date goes
// back to the date shown before.
class DateEdit : public QWidget {
    Q_OBJECT
  public:
    explicit DateEdit(QWidget* parent = nullptr);

    Day day() const { return day_; }
    bool isEmpty() const { return day_ == kNoDate; }
    // DD.MM.YYYY, empty without a date.
    QString text() const;

    void setDay(Day day);
    void clear() { setDay(kNoDate); }

    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* calendarButton() const { return bCalendar_; }
    QToolButton* todayButton() const { return bToday_; }
    QToolButton* clearButton() const { return bClear_; }
    QCalendarWidget* calendar() const { return calendar_; }

  signals:
    void dayChanged(Day day);

  private:
    void commitTyped();
    void showDay();
    void openCalendar();

    QLineEdit* edit_;
    QToolButton* bCalendar_;
    QToolButton* bToday_;
    QToolButton* bClear_;
    QMenu* popup_;
    QCalendarWidget* calendar_;
    Day day_ = kNoDate;
};

}  // namespace korvel
