#include "pages/names/names_page.h"
#include "pages/widgets.h"

#include "data/dm.h"
#include "pages/changed_row.h"
#include "pages/grid/db_grid.h"
#include "pages/grid/db_memo.h"
#include "platform/action.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace korvel {

namespace {

DbMemo* infoMemo(QWidget* parent, const QString& name) {
    auto* m = named(new DbMemo(parent), name);
    QPalette p = m->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    m->setPalette(p);
    return m;
}

void reopen(Query& q) {
    q.close();
    q.open();
}

// The button a handler disables while it runs is enabled again however the
// handler ends: after No, after the update, and after a failure.
class DisabledWhileRunning {
  public:
    explicit DisabledWhileRunning(QPushButton* b) : b_(b) { b_->setEnabled(false); }
    ~DisabledWhileRunning() { b_->setEnabled(true); }
    DisabledWhileRunning(const DisabledWhileRunning&) = delete;
    DisabledWhileRunning& operator=(const DisabledWhileRunning&) = delete;

  private:
    QPushButton* b_;
};

}  // namespace

NamesPage::NamesPage(Shell& shell, QWidget* parent) : Page(parent), shell_(shell) {
    setObjectName(u"tsNames"_qs);
    // Designed places; arrange() then sizes them to the window (see there).
    lEmpTNames =
        named(new QLabel(u"Количество не установленных наименований"_qs, this), u"lEmpTNames"_qs);
    lEmpTNames->setGeometry(8, 8, 440, 24);
    lEmpTnamesCount = named(new QLabel(this), u"lEmpTnamesCount"_qs);
    QFont countFont = lEmpTnamesCount->font();
    countFont.setPixelSize(22);
    countFont.setBold(true);
    lEmpTnamesCount->setFont(countFont);
    lEmpTnamesCount->setGeometry(456, 2, 160, 32);
    dbgEmpTNames = named(new DbGrid(this), u"dbgEmpTNames"_qs);
    dbgEmpTNames->setGeometry(8, 38, 700, 300);
    dbmRName = infoMemo(this, u"dbmRName"_qs);
    dbmRName->setGeometry(713, 38, 300, 150);
    bSetEvalName = named(new QPushButton(u"Добавить  в справочник"_qs, this), u"bSetEvalName"_qs);
    bSetEvalName->setGeometry(713, 196, 300, 32);
    lDescDictNames = named(new QLabel(u"Справочник  организаций"_qs, this), u"lDescDictNames"_qs);
    lDescDictNames->setGeometry(8, 346, 440, 24);
    dbgRnames = named(new DbGrid(this), u"dbgRnames"_qs);
    dbgRnames->setGeometry(8, 374, 700, 300);
    dbmTName = infoMemo(this, u"dbmTName"_qs);
    dbmTName->setGeometry(713, 374, 300, 150);
    bSetTName = named(new QPushButton(u"Установить соответствие"_qs, this), u"bSetTName"_qs);
    bSetTName->setGeometry(713, 532, 300, 32);

    connect(bSetEvalName, &QPushButton::clicked, this,
            action(this, [this] { bSetEvalNameClick(); }));
    connect(bSetTName, &QPushButton::clicked, this, action(this, [this] { bSetTNameClick(); }));
}

void NamesPage::bind() {
    if (bound_)
        return;
    bound_ = true;
    dbgEmpTNames->setDataSource(dm->dsEmpNames,
                                {centred({u"id"_qs, u"№"_qs, 60}),
                                 {u"rname"_qs, u"Наименование из ИПРА"_qs, 420},
                                 {u"tid"_qs, u"№(справочник)"_qs, 130},
                                 {u"tname"_qs, u"Наименование (справочник)"_qs, 300}});
    dbgRnames->setDataSource(
        dm->dsTNames, {centred({u"tid"_qs, u"№"_qs, 60}), {u"tname"_qs, u"Наименование"_qs, 600}});
    dbmRName->setDataSource(dm->dsEmpNames, u"rname"_qs);
    // The dictionary names arrive blank-padded to 350 characters.
    dbmTName->setDataSource(dm->dsTNames, u"tname"_qs, true);
}

void NamesPage::arrange(const QSize& pcMain, const QSize& page) {
    Q_UNUSED(pcMain);
    // Rounding to the nearest, a half to the even neighbour.
    const int gridWidth = roundEven(2.0 * page.width() / 3.0) - 50;
    dbgEmpTNames->resize(gridWidth, dbgEmpTNames->height());
    const int left = dbgEmpTNames->x() + dbgEmpTNames->width() + 5;
    const int width = page.width() - left - 5;
    dbmRName->setGeometry(left, dbmRName->y(), width, dbmRName->height());
    bSetEvalName->setGeometry(left, bSetEvalName->y(), width, bSetEvalName->height());
    dbmTName->setGeometry(left, dbmTName->y(), width, dbmTName->height());
    bSetTName->setGeometry(dbmTName->x(), bSetTName->y(), dbmTName->width(), bSetTName->height());
    dbgRnames->resize(gridWidth, page.height() - dbgRnames->y() - 5);
}

bool NamesPage::mayMatch() {
    return curOrg && curOrg->lvl != 0 && curOrg->lvl != 5;
}

void NamesPage::showCount() {
    lEmpTnamesCount->setText(QString::number(dm->adoqEmpTNames.recordCount()));
}

void NamesPage::tsNamesShow() {
    bind();
    reopen(dm->adoqTNames);
    reopen(dm->adoqEmpTNames);
    showCount();
}

void NamesPage::bSetEvalNameClick() {
    DisabledWhileRunning running(bSetEvalName);
    if (!mayMatch())
        return;
    if (!Dialogs::ask(this, u"Внести наименование в справочник?"_qs, Dialogs::Icon::Information))
        return;
    const Query& names = dm->adoqEmpTNames;
    // With no unmatched name there is no row to update.
    if (!names.eof()) {
        Command& set = dm->adocSetTname;
        set.setInteger(u"id"_qs, names.field(u"id"_qs).asInteger());
        set.setInteger(u"tid"_qs, 0);
        set.setText(u"tname"_qs, names.field(u"rname"_qs).asString());
        set.setDateTime(u"seen_udt"_qs, names.field(u"udt"_qs).value().toDateTime());
        if (set.executeCounted() != 1)
            RefuseChangedRow(this);  // both lists are read again below
    }
    reopen(dm->adoqEmpTNames);
    reopen(dm->adoqTNames);
    showCount();
}

void NamesPage::bSetTNameClick() {
    DisabledWhileRunning running(bSetTName);
    if (!mayMatch())
        return;
    if (!Dialogs::ask(this, u"Установить соответствие со справочником?"_qs,
                      Dialogs::Icon::Information))
        return;
    const Query& names = dm->adoqEmpTNames;
    const Query& dictionary = dm->adoqTNames;
    if (!names.eof() && !dictionary.eof()) {
        Command& set = dm->adocSetTname;
        set.setInteger(u"id"_qs, names.field(u"id"_qs).asInteger());
        set.setInteger(u"tid"_qs, dictionary.field(u"tid"_qs).asInteger());
        // As delivered, blank-padded: readers trim it.
        set.setText(u"tname"_qs, dictionary.field(u"tname"_qs).asString());
        set.setDateTime(u"seen_udt"_qs, names.field(u"udt"_qs).value().toDateTime());
        if (set.executeCounted() != 1) {
            // The name, or the organisation it was to be matched to, changed meanwhile.
            RefuseChangedRow(this);
            reopen(dm->adoqTNames);
        }
    }
    reopen(dm->adoqEmpTNames);
    showCount();
}

}  // namespace korvel
