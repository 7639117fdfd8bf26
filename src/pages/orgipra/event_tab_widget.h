#pragma once

#include <QColor>
#include <QList>
#include <QTabBar>
#include <QTabWidget>

namespace korvel {

// A tab bar whose tabs can each be drawn on a colour of their own (the deadline mark of an
// event type); a tab without a colour is drawn as the style draws it.
class ColouredTabBar : public QTabBar {
    Q_OBJECT
  public:
    using QTabBar::QTabBar;

    void setTabColour(int index, const QColor& colour);
    QColor tabColour(int index) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

  private:
    QList<QColor> colours_;
};

// pcEvnts: the page control of the event types. A page's colour is that of its tab and of
// the sheet below it.
class EventTabWidget : public QTabWidget {
    Q_OBJECT
  public:
    explicit EventTabWidget(QWidget* parent = nullptr);

    // An invalid colour gives the page back the standard button face.
    void setPageColour(int index, const QColor& colour);
    QColor pageColour(int index) const;
    ColouredTabBar* colouredTabBar() const { return bar_; }

  private:
    ColouredTabBar* bar_;
};

}  // namespace korvel
