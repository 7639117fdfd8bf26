#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace korvel {

class EventGrid;

// One event-type tab of pcEvnts (tsMedReab, tsRecHir, tsProtez, tsSanCur): the execution
// period, the subtype combo and the grid of the type's events.
class EventTypeTab : public QWidget {
    Q_OBJECT
  public:
    EventTypeTab(int page, QWidget* parent = nullptr);

    int page() const { return page_; }
    int type() const;

    QLabel* lPeriodCaption;  // "Период исполнения"
    QLabel* lTerm;           // lTerm1 … lTerm4
    QLabel* lSubTypeCaption;
    QComboBox* cbSubType;  // cbSubType1 … cbSubType4
    EventGrid* sgEvents;   // sgEvents1 … sgEvents4

  private:
    int page_;
};

}  // namespace korvel
