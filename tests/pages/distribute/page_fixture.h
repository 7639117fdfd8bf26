#pragma once

#include "data/dm.h"
#include "harness/test_database.h"
#include "pages/distribute/distr_rows.h"
#include "pages/distribute/distribute_page.h"
#include "pages/page.h"

#include <QColor>
#include <QObject>
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <vector>

namespace korvel::test {

// Keeps the callbacks a page registers and runs none of them; a test can call them itself. The
// step given to addSetUp() is dropped, so setUps holds them in order of registration.
class TestShell : public Shell {
  public:
    void addSetUp(SetUpStep, std::function<void()> setUp) override { setUps.push_back(setUp); }
    void addTearDown(std::function<void()> tearDown) override { tearDowns.push_back(tearDown); }
    std::vector<std::function<void()>> setUps;
    std::vector<std::function<void()>> tearDowns;
};

inline const QColor kHighlight(10, 20, 200);
inline const QString kOkb = u"ОГБУЗ «Областная клиническая больница»"_qs;
inline const QString kGb1 = u"ОГБУЗ «Городская больница № 1»"_qs;
inline const QString kGp2 = u"ОГБУЗ «Городская поликлиника № 2»"_qs;
inline const QString kNerekhta = u"ОГБУЗ «Нерехтская центральная районная больница»"_qs;
inline const QString kFap = u"Фельдшерско-акушерский пункт д. Петрилово"_qs;

void signIn(int lvl);
QDate fromToday(int days);

// A fresh distribution page for each test function, on one seeded database
// for the test program, signed in as a distributor; the user's gestures.
class PageFixture : public QObject {
    Q_OBJECT
  protected:
    // Declared so that each member comes after what it depends on: destruction runs in reverse,
    // page before shell and Tdm before database.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    std::unique_ptr<TestShell> shell_;
    std::unique_ptr<DistributePage> page_;

    DistributePage& page() { return *page_; }
    Query& list() { return dm_->adoqDistrIpra; }

    void openPage();
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {});  // on its surname
    void clickFilter(int item);
    void pick(const QString& name);  // the user's choice in the drop-down
    QString chosen() const;
    int respMoIdOf(int prgid);  // -1 while not distributed
    static QStringList memoLines(const QPlainTextEdit* memo);
    QColor pixelOfRow(int row);

  private slots:
    // QTest calls init() and cleanup() around each data row too, so one row never sees the IPRAs
    // of another.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
};

}  // namespace korvel::test
