#include "pages/orgipra/event_type_tab.h"

#include "pages/orgipra/event_grid.h"
#include "pages/orgipra/event_types.h"

#include <QComboBox>
#include <QLabel>

namespace korvel {

namespace {

const char16_t* const kTabNames[] = {u"tsMedReab", u"tsRecHir", u"tsProtez", u"tsSanCur"};

}  // namespace

EventTypeTab::EventTypeTab(int page, QWidget* parent) : QWidget(parent), page_(page) {
    const QString n = QString::number(page + 1);
    setObjectName(QString::fromUtf16(kTabNames[page]));
    lPeriodCaption = new QLabel(u"Период исполнения"_qs, this);
    lPeriodCaption->setGeometry(8, 8, 180, 22);
    lTerm = new QLabel(this);
    lTerm->setObjectName(u"lTerm"_qs + n);
    lTerm->setGeometry(196, 8, 400, 22);
    lSubTypeCaption =
        new QLabel(page == 0 ? u"Подтип мероприятий"_qs : u"Подгруппа мероприятий"_qs, this);
    lSubTypeCaption->setGeometry(8, 36, 400, 22);
    cbSubType = new QComboBox(this);
    cbSubType->setObjectName(u"cbSubType"_qs + n);
    cbSubType->setEditable(false);  // a pick list
    cbSubType->setGeometry(8, 60, 600, 26);
    sgEvents = new EventGrid(this);
    sgEvents->setObjectName(u"sgEvents"_qs + n);
    sgEvents->setGeometry(8, 94, 760, 300);
}

int EventTypeTab::type() const {
    return TypeOfPage(page_);
}

}  // namespace korvel
