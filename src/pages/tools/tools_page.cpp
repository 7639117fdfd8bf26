#include "pages/tools/tools_page.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace korvel {

ToolsPage::ToolsPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsTools"_qs);
    bLoadXML = new QPushButton(u"Загрузить ИПРА в базу данных"_qs, this);
    bLoadXML->setObjectName(u"bLoadXML"_qs);
    bLoadRealNames = new QPushButton(u"Обновить список организаций из ИПРА"_qs, this);
    bLoadRealNames->setObjectName(u"bLoadRealNames"_qs);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(u"Memo"_qs);
    Memo->setReadOnly(true);
    stbrTools = new QStatusBar(this);
    stbrTools->setObjectName(u"stbrTools"_qs);
    stbrTools->setSizeGripEnabled(false);
    stpnLoadCount = new QLabel(this);
    stpnLoadCount->setObjectName(u"stpnLoadCount"_qs);
    stbrTools->addWidget(stpnLoadCount, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bLoadXML);
    buttons->addWidget(bLoadRealNames);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Memo, 1);
    layout->addWidget(stbrTools);
}

void ToolsPage::appendLog(const QString& line) {
    Memo->appendPlainText(line);
}

}  // namespace korvel
