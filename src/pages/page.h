#pragma once

#include <QSize>
#include <QWidget>
#include <functional>

namespace korvel {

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
    // Places the page's own controls once, when the main window is shown;
    // pcMain is the page control's size, page the size of this page.
    virtual void arrange(const QSize& pcMain, const QSize& page) {
        Q_UNUSED(pcMain);
        Q_UNUSED(page);
    }
};

}  // namespace korvel
