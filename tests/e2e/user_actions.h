#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace korvel {
class DateEdit;
class DbGrid;
class EventEditor;
class EventGrid;
class OrgIpraPage;
}  // namespace korvel

namespace korvel::test {

// What a user does with the main window's controls, done the same way: key presses, mouse
// clicks, picks; and what the user sees of the grids' colours.

// The characters one by one as key presses, in any alphabet.
void typeInto(QWidget* w, const QString& text);
// A mouse click on a button, which must be enabled.
void click(QAbstractButton* b);
// The item with this text, picked from a pick-list combo.
void pick(QComboBox* combo, const QString& text);

// Types the date into a date field and ends the entry.
void typeDateInto(DateEdit* edit, const QDate& date);
// A click on a row with Ctrl held: it joins the rows selected.
void ctrlClickRow(DbGrid* grid, const QString& field, const QVariant& value);
// A mouse click on the row of a data grid whose field (trimmed) holds the value.
void clickRow(DbGrid* grid, const QString& field, const QVariant& value);
int rowOf(const DbGrid* grid, const QString& field, const QVariant& value);
// The colour a data grid paints a row in when no row is selected.
QColor rowColour(DbGrid* grid, int row);

// The execution page as its user works it: tabs, subtypes, event cells, the editor's date.
class ExecutionPageUser {
  public:
    explicit ExecutionPageUser(OrgIpraPage& page) : page_(page) {}

    EventEditor& editor();
    // Opens the type's tab and clicks the name cell of a row of its grid.
    void clickEventCell(int type, int row);
    void clickAddRow(int type);
    int eventRow(int type, int eventId);
    void pickSubtype(int type, int subtype);
    // Types the date into the editor's date field and ends the entry.
    void typeDate(const QDate& date);
    // The colour of an event's row (its executor cell) with no cell selected.
    QColor eventColour(int type, int eventId);
    QColor caseColour(int prgId);

  private:
    OrgIpraPage& page_;
};

}  // namespace korvel::test
