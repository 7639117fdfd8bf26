#pragma once

#include <QScrollArea>

namespace korvel {

// The tools above a list (its filter, the search, the work lists, the colour legend): as
// high as their lines need at the width they get while the window has room; on a short
// window they scroll up and down, so that the list below keeps its room and nothing in
// them is cut.
class ListHeader : public QScrollArea {
    Q_OBJECT
  public:
    ListHeader(QWidget* content, const QString& name, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int contentHeight(int width) const;
};

}  // namespace korvel
