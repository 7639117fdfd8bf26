// The distribution tab as the main window opens it for a distributor.
#include "app/main_window.h"
#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/distribute/distr_rows.h"
#include "pages/distribute/distribute_page.h"
#include "pages/distribute/page_fixture.h"
#include "pages/grid/db_grid.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <memory>

using namespace korvel;
using namespace korvel::test;

// Opens the real main window for a signed-in distributor and checks the tab it starts on, from the
// first showing to the release at closing. The database and data module are made once for the test
// case; the data and the sign-in must be in place before the window is constructed.
class TestDistributeInWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db_;
    // Declared after db_, so it is also destroyed before it if cleanupTestCase() does not run.
    std::unique_ptr<Tdm> dm_;

  private slots:
    void initTestCase() {
        db_ = std::make_unique<TestDatabase>();
        dm_ = std::make_unique<Tdm>(db_->settings());
    }
    void cleanupTestCase() {
        // The data module works on the database's settings and goes first, in the reverse of the
        // order of creation.
        dm_.reset();
        db_.reset();
    }

    void aDistributorStartsOnTheUndistributedListWithNothingChosen() {
        insertIpra(*db_, {.prgnum = u"A"_qs, .prgdt = QDate(2023, 1, 1)});
        // Already assigned to organisation 2, so the undistributed list must leave it out and
        // count one row.
        insertIpra(*db_, {.prgnum = u"B"_qs, .prgdt = QDate(2023, 2, 1), .respMoId = 2});
        insertSenderName(*db_, u"ГБУЗ ОКБ"_qs, 1, u"ОГБУЗ «Областная клиническая больница»"_qs);
        signIn(5);  // a distributor of the regional hospital
        DialogScript script;
        TfMain w;
        w.resize(1600, 1000);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(script.shown().isEmpty());
        DistributePage& page = *w.tsDistribute;
        QCOMPARE(w.pcMain->currentWidget(), &page);
        QVERIFY(dm_->adoqDistrIpra.isOpen());
        QCOMPARE(dm_->adoqDistrIpra.recordCount(), 1);
        QCOMPARE(page.lDistrIpraNum->text(), u"A"_qs);
        QCOMPARE(page.cbRespMOlist->count(), 9);
        // A's sender is matched, yet showing the tab chooses nothing; only the click further down
        // proposes it.
        QCOMPARE(page.cbRespMOlist->currentIndex(), -1);
        QVERIFY(!page.bSetRespMo->isEnabled());
        // The list takes two thirds of the page, the assignment under it as wide.
        const double share = double(page.dbgDistrIpra->width()) / page.width();
        QVERIFY2(share > 0.62 && share < 0.68, qPrintable(QString::number(share)));
        QCOMPARE(page.pRespMO->width(), page.dbgDistrIpra->width());
        // A click on the row proposes its matched sender.
        DbGrid* g = page.dbgDistrIpra;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(0, 2)).center());
        QCOMPARE(page.cbRespMOlist->currentText(), u"ОГБУЗ «Областная клиническая больница»"_qs);
        QVERIFY(page.bSetRespMo->isEnabled());
        w.close();
        QVERIFY(page.RespMoIds().empty());  // released by the window's tear-down
    }
};

QTEST_MAIN(TestDistributeInWindow)
#include "test_distribute_in_window.moc"
