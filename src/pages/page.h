#pragma once

#include <QSize>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QPushButton;

namespace korvel {

class Query;

// The fixed order in which the main window runs the pages' set-ups when it
// is shown, whatever order the pages were added in.
enum class SetUpStep {
    ExecutorList = 0,        // LoadExecutorList
    EditorExecutorMode = 1,  // chbExMan click handler
    Dictionary = 2,          // LoadDictionary
    EditorNameMode = 3,      // chbEvMan click handler
};

// What the main window offers the pages it holds.
class Shell {
  public:
    virtual ~Shell() = default;
    virtual void addSetUp(SetUpStep step, std::function<void()> setUp) = 0;
    virtual void addTearDown(std::function<void()> tearDown) = 0;
};

// One page (tab) of the main window.
class Page : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

    // Runs each time the tab becomes the open one (tsXxxShow).
    virtual void tabShown() {}
    // F5 and the page's «Обновить»: its lists read again, on the row they were on.
    virtual void refresh() {}

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The list read again and put back on the row with the same key (else on the row
// number it was on, else its last row); the bound grids see only the end result.
// `beforeOpen` may give the query a new text or parameters first.
void reopenKeepingRow(Query& q, const QString& keyColumn,
                      const std::function<void()>& beforeOpen = {});

// The «Обновить» button of a list page, named `name`; it and F5 run the page's refresh.
QPushButton* refreshButton(Page* page, const QString& name);

}  // namespace korvel
