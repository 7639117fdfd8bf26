#pragma once

#include "caseload/case_rows.h"
#include "harness/test_database.h"
#include "pages/orgipra/recording_shell.h"

#include <QColor>
#include <QString>
#include <memory>

class QComboBox;
class QWidget;

namespace korvel {
class EventEditor;
class EventGrid;
class OrgIpraPage;
class Tdm;
}  // namespace korvel

namespace korvel::test {

// The execution page on a database of its own, shown in a window of its own, driven as a
// user drives it: clicks on the case list and the event grids, picks in combos, typing.
class OrgIpraFixture {
  public:
    OrgIpraFixture();
    ~OrgIpraFixture();

    // A fresh page for an organisation (7 or 20 to 40) signed in at a level, its set-ups run and
    // its tab shown (the case list read).
    OrgIpraPage& openPage(int org, int level);
    OrgIpraPage& page() { return *page_; }
    EventEditor& editor();

    // A case distributed to an organisation (issued 15.02.2020), with its groups given as
    // "type:from:to" in ISO days, e.g. "2:2020-03-01:2020-12-31".
    int caseFor(int org, const QStringList& groups = {}, const QString& prgdt = u"2020-02-15"_qs);
    // A stored event: name typed, executor typed, result typed, done 01.06.2020.
    int event(int prgId, int type, int subtype, int state) {
        return rows_.event(prgId, type, subtype, state);
    }

    // The case list row of a case, -1 when it is not listed.
    int caseRow(int prgId);
    void clickCase(int prgId);
    // Makes the type's tab the open one, as a click on it does.
    void openTab(int type);
    EventGrid& grid(int type);
    int eventRow(int type, int eventId);
    int addRow(int type);
    // Opens the type's tab and clicks a cell of its grid.
    void clickCell(int type, int row, int column = 1);
    void pickSubtype(int type, int subtypeId);
    // Picks the item with this text in a pick-list combo, as the user does.
    static void pick(QComboBox* combo, const QString& text);
    // Sends the characters one by one as key presses (any alphabet), then Return when asked.
    static void typeInto(QWidget* w, const QString& text, bool enter = false);
    // Types a date DD.MM.YYYY into the editor's date field and ends the entry.
    void typeDate(const QString& ddmmyyyy);

    QColor gridPixel(int type, int row, int column);
    QColor caseListPixel(int row, int column);

    int eventState(int id);  // -1 when the event is not stored
    int count(const QString& table, const QString& where);

    TestDatabase& db() { return *db_; }
    CaseRows& rows() { return rows_; }

  private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Tdm> dm_;
    CaseRows rows_;
    QString designedCaseList_;
    std::unique_ptr<RecordingShell> shell_;
    std::unique_ptr<OrgIpraPage> page_;
};

}  // namespace korvel::test
