#include "pages/lists/list_header.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace korvel {

ListHeader::ListHeader(QWidget* content, const QString& name, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWidget(content);
    content->installEventFilter(this);
}

int ListHeader::contentHeight(int width) const {
    const QWidget* content = widget();
    if (!content)
        return 0;
    const int h = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
    return h > 0 ? h : content->sizeHint().height();
}

QSize ListHeader::sizeHint() const {
    const QWidget* content = widget();
    const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
    return {content->sizeHint().width(), contentHeight(width) + 2 * frameWidth()};
}

// At least the first line of the tools; the rest scrolls when the window is short.
QSize ListHeader::minimumSizeHint() const {
    const int line = 2 * fontMetrics().height() + 8;
    return {horizontalScrollBar()->sizeHint().width(), qMin(sizeHint().height(), line)};
}

bool ListHeader::eventFilter(QObject* watched, QEvent* event) {
    // A count or an organisation list changed the lines the tools need.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void ListHeader::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Lines wrap anew at another width; a new height alone changes nothing.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

}  // namespace korvel
