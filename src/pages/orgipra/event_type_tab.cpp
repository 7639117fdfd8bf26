/*
 * Builds one event type's page: the period, the subtype list and the event grid, stacked in a
 * layout. The labels' values, the list and the grid's rows are left for the owner to fill. Only
 * the page index is stored, and the type is worked out from it on request.
 */
#include "pages/orgipra/event_type_tab.h"

#include "pages/layout_helpers.h"
#include "pages/orgipra/event_grid.h"
#include "records/event_types.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace korvel {

namespace {

// Indexed by page, so the order must match the tabs and page must be 0 to 3.
const char16_t* const kTabNames[] = {u"tsMedReab", u"tsRecHir", u"tsProtez", u"tsSanCur"};

}  // namespace

EventTypeTab::EventTypeTab(int page, QWidget* parent) : QWidget(parent), page_(page) {
    // Object names count from 1: page 0 holds lTerm1, cbSubType1 and sgEvents1.
    const QString n = QString::number(page + 1);
    setObjectName(QString::fromUtf16(kTabNames[page]));
    lPeriodCaption = new QLabel(u"Период исполнения"_qs, this);
    lTerm = new QLabel(this);
    lTerm->setObjectName(u"lTerm"_qs + n);
    lSubTypeCaption = new QLabel(u"Подгруппа мероприятий"_qs, this);
    cbSubType = new QComboBox(this);
    cbSubType->setObjectName(u"cbSubType"_qs + n);
    cbSubType->setEditable(false);  // a pick list
    fitLongItems(cbSubType);
    sgEvents = new EventGrid(this);
    sgEvents->setObjectName(u"sgEvents"_qs + n);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lPeriodCaption, 0, 0);
    grid->addWidget(lTerm, 0, 1);
    grid->addWidget(lSubTypeCaption, 1, 0, 1, 2);
    grid->addWidget(cbSubType, 2, 0, 1, 2);
    grid->addWidget(sgEvents, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
}

int EventTypeTab::type() const {
    return TypeOfPage(page_);
}

}  // namespace korvel
