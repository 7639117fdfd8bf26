#include "pages/executors/executors_page.h"
#include "pages/widgets.h"

#include "data/dm.h"
#include "pages/executors/executor_list.h"
#include "pages/executors/tag_panel.h"
#include "pages/grid/db_grid.h"
#include "platform/action.h"
#include "records/org.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

namespace korvel {

namespace {}  // namespace

ExecutorsPage::ExecutorsPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsExecutors"_qs);
    // Designed places; arrange() then sizes them to the window (see there).
    Label6 = named(new QLabel(u"Организации исполнители мероприятий"_qs, this), u"Label6"_qs);
    Label6->setGeometry(8, 6, 600, 22);
    dbgExecs = named(new DbGrid(this), u"dbgExecs"_qs);
    dbgExecs->setGeometry(8, 32, 600, 500);

    pExec = named(new TagPanel(this), u"pExec"_qs);
    pExec->setFrameShape(QFrame::StyledPanel);
    pExec->setGeometry(613, 32, 400, 384);
    lDescFName = named(new QLabel(u"Полное наименование"_qs, pExec), u"lDescFName"_qs);
    lDescFName->setGeometry(8, 8, 300, 22);
    mExFName = named(new QPlainTextEdit(pExec), u"mExFName"_qs);
    mExFName->setGeometry(8, 30, 385, 90);
    lDescShName = named(new QLabel(u"Краткое наименование"_qs, pExec), u"lDescShName"_qs);
    lDescShName->setGeometry(8, 128, 300, 22);
    mExShName = named(new QPlainTextEdit(pExec), u"mExShName"_qs);
    mExShName->setGeometry(8, 150, 385, 60);
    lDescINN = named(new QLabel(u"ИНН"_qs, pExec), u"lDescINN"_qs);
    lDescINN->setGeometry(8, 218, 200, 22);
    eExInn = named(new QLineEdit(pExec), u"eExInn"_qs);
    eExInn->setGeometry(8, 240, 220, 28);
    lDescOgrn = named(new QLabel(u"ОГРН"_qs, pExec), u"lDescOgrn"_qs);
    lDescOgrn->setGeometry(8, 276, 200, 22);
    eExOgrn = named(new QLineEdit(pExec), u"eExOgrn"_qs);
    eExOgrn->setGeometry(8, 298, 220, 28);
    bExSave = named(new QPushButton(u"Сохранить"_qs, pExec), u"bExSave"_qs);
    bExSave->setGeometry(8, 340, 230, 32);
    bExSave->setEnabled(false);
    bExCancel = named(new QPushButton(u"Отменить"_qs, pExec), u"bExCancel"_qs);
    bExCancel->setGeometry(246, 340, 130, 32);
    bExDel = named(new QPushButton(u"Удалить организацию"_qs, this), u"bExDel"_qs);
    bExDel->setGeometry(613, 426, 230, 32);

    connect(dbgExecs, &DbGrid::titleClick, this,
            [this](const QString& field) { runAction(this, [&] { dbgExecsTitleClick(field); }); });
    connect(dbgExecs, &DbGrid::dblClick, this, action(this, [this] { dbgExecsDblClick(); }));
    for (QPlainTextEdit* m : {mExFName, mExShName})
        connect(m, &QPlainTextEdit::textChanged, this, action(this, [this] { mExFNameChange(); }));
    for (QLineEdit* e : {eExInn, eExOgrn})
        connect(e, &QLineEdit::textChanged, this, action(this, [this] { mExFNameChange(); }));
    connect(bExSave, &QPushButton::clicked, this, action(this, [this] { bExSaveClick(); }));
    connect(bExCancel, &QPushButton::clicked, this, action(this, [this] { bExCancelClick(); }));
    connect(bExDel, &QPushButton::clicked, this, action(this, [this] { bExDelClick(); }));

    shell_.addSetUp(SetUpStep::ExecutorList, [this] {
        bind();
        LoadExecutorList();
    });
    shell_.addTearDown([] { ReleaseExecutorList(); });
}

void ExecutorsPage::bind() {
    if (bound_)
        return;
    bound_ = true;
    dbgExecs->setDataSource(dm->dsExecs, {centred({u"id"_qs, u"№"_qs, 60}),
                                          {u"name"_qs, u"Наименование"_qs, 420},
                                          {u"scode"_qs, u"Сокр. наименование"_qs, 200},
                                          {u"inn"_qs, u"ИНН"_qs, 130},
                                          {u"ogrn"_qs, u"ОГРН"_qs, 150},
                                          hiddenColumn(u"udt"_qs)});
}

void ExecutorsPage::arrange(const QSize& pcMain, const QSize& page) {
    Q_UNUSED(pcMain);
    // Rounding to the nearest, a half to the even neighbour.
    const int gridWidth = roundEven(2.0 * page.width() / 3.0) - 50;
    dbgExecs->setGeometry(dbgExecs->x(), dbgExecs->y(), gridWidth, page.height() - 70);
    const int left = dbgExecs->x() + dbgExecs->width() + 5;
    pExec->setGeometry(left, pExec->y(), page.width() - left - 5, pExec->height());
    mExFName->resize(pExec->width() - 15, mExFName->height());
    mExShName->resize(mExFName->width(), mExShName->height());
    bExDel->move(pExec->x(), bExDel->y());
}

bool ExecutorsPage::mayChange() {
    return curOrg && curOrg->lvl >= 8;
}

}  // namespace korvel
