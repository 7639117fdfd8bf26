/*
 * Gives pages their F5 key and refresh button, both ending in the page's own refresh(), and
 * rereads a query without losing the user's row. reopenKeepingRow notes the key and the bookmark
 * before closing, then tries the key first and the position second.
 */
#include "pages/page.h"

#include "data/query.h"
#include "platform/action.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>

namespace korvel {

void Page::keyPressEvent(QKeyEvent* event) {
    // Keys the focused control leaves alone reach the page.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        runAction(this, [this] { refresh(); });
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void reopenKeepingRow(Query& q, const QString& keyColumn, const std::function<void()>& beforeOpen) {
    const bool wasOpen = q.isOpen();
    const QVariant key = wasOpen && !q.eof() ? q.field(keyColumn).value() : QVariant();
    const Query::Bookmark mark = q.bookmark();
    q.disableControls();
    // The guard turns the controls back on at each return and also when open() throws.
    const auto resume = qScopeGuard([&q] { q.enableControls(); });
    q.close();
    if (beforeOpen)
        beforeOpen();
    q.open();
    if (!wasOpen || q.recordCount() == 0)
        return;
    if (key.isValid() && !key.isNull() && q.locate(keyColumn, key))
        return;
    if (mark >= q.recordCount())
        q.fetchAll();  // the row may be among those still being read
    // With mark 7 and 5 rows after the full read, the smaller of 7 and 4 selects the last row.
    q.gotoBookmark(qMin(mark, q.recordCount() - 1));
}

QPushButton* refreshButton(Page* page, const QString& name) {
    auto* b = new QPushButton(u"Обновить"_qs, page);
    b->setObjectName(name);
    b->setToolTip(u"Прочитать список заново (F5)"_qs);
    QObject::connect(b, &QPushButton::clicked, page, action(page, [page] { page->refresh(); }));
    return b;
}

}  // namespace korvel
