/*
 * Gives each test function a new distribution page on one database kept for the whole program. The
 * database and Tdm are made once; before each function the IPRA tables are emptied, level 5 is
 * signed in and a shell and page are built. A test can insert its rows and sign in again at
 * another level before it calls openPage(). The gesture helpers then work the page's own widgets,
 * and respMoIdOf() reads the stored choice back from the database.
 */
#include "pages/distribute/page_fixture.h"

#include "pages/grid/db_grid.h"
#include "records/org.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QTest>

namespace korvel::test {

void signIn(int lvl) {
    auto org = std::make_unique<TOrg>();
    org->id = 1;
    org->name = kOkb;
    org->lvl = quint8(lvl);
    curOrg = std::move(org);
}

QDate fromToday(int days) {
    return QDate::currentDate().addDays(days);
}

void PageFixture::initTestCase() {
    db_ = std::make_unique<TestDatabase>();
    dm_ = std::make_unique<Tdm>(db_->settings());
}

void PageFixture::init() {
    signIn(5);
    alertPeriod = 3;
    clearIpras(*db_);
    Query& q = dm_->adoqDistrIpra;
    q.close();
    // dm_ outlives the page, so the query is closed and its text put back to the undistributed
    // list, whatever the last function left in it.
    q.setSql(
        u"select *, to_char(enddt,'DD.MM.YYYY') as strenddt from kv_ipra_mo where "
        "resp_mo_id is null order by prgdt"_qs);
    shell_ = std::make_unique<TestShell>();
    page_ = std::make_unique<DistributePage>(*shell_);
    QPalette p = page_->dbgDistrIpra->palette();
    p.setColor(QPalette::Highlight, kHighlight);
    page_->dbgDistrIpra->setPalette(p);
    page_->resize(1800, 900);
    page_->show();
}

void PageFixture::cleanup() {
    // The page was built on a reference to the shell, so it goes first.
    page_.reset();
    shell_.reset();
    dm_->adoqDistrIpra.close();
}

void PageFixture::cleanupTestCase() {
    dm_.reset();
    db_.reset();
}

void PageFixture::openPage() {
    page_->tabShown();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
}

void PageFixture::clickRow(int row, Qt::KeyboardModifiers modifiers) {
    DbGrid* g = page().dbgDistrIpra;
    const QRect r = g->visualRect(g->model()->index(row, 2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, modifiers, r.center());
}

void PageFixture::clickFilter(int item) {
    // On the circle: a radio button takes clicks on its circle and caption only.
    QAbstractButton* b = page().rgrpDistIpraItems->button(item);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    QVERIFY(b->isChecked());
}

void PageFixture::pick(const QString& name) {
    QComboBox* cb = page().cbRespMOlist;
    const int i = cb->findText(name);
    QVERIFY2(i >= 0, qPrintable(name));
    cb->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice, so it
    // is emitted by hand.
    emit cb->activated(i);
}

QString PageFixture::chosen() const {
    return page_->cbRespMOlist->currentText();
}

int PageFixture::respMoIdOf(int prgid) {
    return db_
        ->scalar(u"select coalesce(resp_mo_id, -1) from k_ipra_mo where prgid=%1"_qs.arg(prgid))
        .toInt();
}

QStringList PageFixture::memoLines(const QPlainTextEdit* m) {
    // Splitting an empty text would give one empty line, not none.
    return m->toPlainText().isEmpty() ? QStringList() : m->toPlainText().split(u'\n');
}

QColor PageFixture::pixelOfRow(int row) {
    DbGrid* g = page().dbgDistrIpra;
    // Away from the rows, so no hover shading mixes in.
    QTest::mouseMove(g->viewport(),
                     QPoint(g->viewport()->width() - 2, g->viewport()->height() - 2));
    // The first-name cell: the clicked surname cell carries the focus cue.
    const QRect r = g->visualRect(g->model()->index(row, 3));
    return g->viewport()->grab().toImage().pixelColor(r.right() - 3, r.center().y());
}

}  // namespace korvel::test
