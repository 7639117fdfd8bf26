#include "pages/layout_helpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace korvel {

namespace {

// Layouts give a word-wrapping label the height of its lines at some width of their own
// choosing, not at the width it gets; after every change each such label is told the height
// its lines need at its width. The pass runs once the layouts have settled, and settles
// itself: heights do not change the widths.
class WrappedLabels : public QObject {
  public:
    explicit WrappedLabels(QWidget* root) : QObject(root), root_(root) {
        root->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == root_ && !pending_ &&
            (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
             event->type() == QEvent::Show)) {
            pending_ = true;
            QMetaObject::invokeMethod(
                this, [this] { fit(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void fit() {
        pending_ = false;
        // A scroll area that does not scroll sideways is at least as wide as its content
        // must be.
        if (auto* area = qobject_cast<QScrollArea*>(
                root_->parentWidget() ? root_->parentWidget()->parentWidget() : nullptr)) {
            const int wanted = root_->minimumSizeHint().width() +
                               area->verticalScrollBar()->sizeHint().width() +
                               2 * area->frameWidth();
            if (area->widget() == root_ && area->minimumWidth() != wanted)
                area->setMinimumWidth(wanted);
        }
        for (QLabel* l : root_->findChildren<QLabel*>()) {
            if (!l->wordWrap() || l->isHidden())
                continue;
            const int needed = l->heightForWidth(l->width());
            if (needed > 0 && needed != l->minimumHeight())
                l->setMinimumHeight(needed);
        }
    }

    QWidget* root_;
    bool pending_ = false;
};

}  // namespace

void keepWrappedLabelsWhole(QWidget* root) {
    new WrappedLabels(root);
}

QScrollArea* scrolling(QWidget* content, const QString& name) {
    keepWrappedLabelsWhole(content);
    auto* area = new QScrollArea;
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Only up and down: what is too wide wraps or is cut with its hint, never hides
    // beyond a right edge.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

void fitLongItems(QComboBox* combo) {
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(16);
    combo->view()->setTextElideMode(Qt::ElideRight);
    QObject::connect(combo->model(), &QAbstractItemModel::rowsInserted, combo,
                     [combo](const QModelIndex&, int first, int last) {
                         for (int i = first; i <= last; ++i)
                             combo->setItemData(i, combo->itemText(i), Qt::ToolTipRole);
                     });
    QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                     [combo](const QString& text) { combo->setToolTip(text); });
}

QLabel* personNameLabel(QWidget* parent, const QString& objectName) {
    auto* l = new QLabel(parent);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::yellow);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    QFont f = l->font();
    f.setPixelSize(20);
    l->setFont(f);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace korvel
