/*
 * Walks a tree of shown widgets and collects a text line for each layout fault: cut text, pieces
 * outside their parent, and siblings that overlap. visit handles one widget: it checks the
 * widget's own text, asks piecesOf for the children worth looking at, compares their rectangles
 * and then descends into each. The checks share nothing but the output list, to which they only
 * append. Widgets must be visible and laid out beforehand, since the checks read actual sizes and
 * skip hidden children.
 */
#include "support/layout_checks.h"

#include "pages/grid/db_grid.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

namespace korvel::test {

namespace {

// Gives a report a findable name: the widget's object name, or its class name if it has none,
// prefixed by the nearest named ancestor. Unnamed ancestors are passed over, so an unnamed QLabel
// somewhere inside "filters" becomes filters/QLabel, followed by up to 40 characters of its text.
QString nameOf(const QWidget* w) {
    QString path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (!p->objectName().isEmpty()) {
            path = p->objectName() + (path.isEmpty() ? QString() : u'/' + path);
            if (p != w)
                break;
        } else if (p == w) {
            path = QString::fromLatin1(w->metaObject()->className());
        }
    }
    if (const auto* l = qobject_cast<const QLabel*>(w))
        path += u" «"_qs + l->text().left(40) + u"»"_qs;
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        path += u" «"_qs + b->text().left(40) + u"»"_qs;
    return path;
}

// Cut text is excused when the tooltip repeats it in full; a tooltip that merely contains the text
// or differs in one character does not count.
bool wholeInHint(const QWidget* w, const QString& text) {
    return !text.isEmpty() && w->toolTip() == text;
}

void checkLabel(const QLabel* l, QStringList& out) {
    const QString text = l->text();
    // Rich text is left out because measuring it as plain text would count its markup as visible
    // characters.
    if (text.isEmpty() || Qt::mightBeRichText(text))
        return;
    const QRect room =
        l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QFontMetrics fm(l->font());
    if (l->wordWrap()) {
        const int needed = l->heightForWidth(l->width());
        // One pixel of slack: a label 30 px high passes when it needs 31 and is reported at 32.
        // The tooltip is no excuse for missing height here.
        if (needed > l->height() + 1)
            out << u"%1: wraps into %2 px but is %3 px high"_qs.arg(nameOf(l)).arg(needed).arg(
                l->height());
        // A single word longer than the line cannot wrap.
        // Lines break at blanks and after hyphens.
        for (const QString& word : text.split(QRegularExpression(u"\\s+|(?<=-)"_qs)))
            if (fm.horizontalAdvance(word) > room.width() + 1 && !wholeInHint(l, text))
                out << u"%1: the word «%2» is wider than the label"_qs.arg(nameOf(l), word);
        return;
    }
    // With the mnemonic flag the marking ampersand takes no width, so "&Open" is measured as
    // "Open".
    const QSize needed = fm.size(Qt::TextShowMnemonic, text);
    if ((needed.width() > room.width() + 1 || needed.height() > room.height() + 2) &&
        !wholeInHint(l, text))
        out << u"%1: needs %2x%3, has %4x%5"_qs.arg(nameOf(l))
                   .arg(needed.width())
                   .arg(needed.height())
                   .arg(room.width())
                   .arg(room.height());
}

void checkButton(const QAbstractButton* b, QStringList& out) {
    if (b->text().isEmpty())
        return;
    // The button's own minimum covers what the style adds around the text, which font metrics
    // alone would miss. With a minimum width of 80 px, 79 passes and 78 is reported.
    const QSize needed = b->minimumSizeHint();
    if ((b->width() < needed.width() - 1 || b->height() < needed.height() - 1) &&
        !wholeInHint(b, b->text()))
        out << u"%1: needs %2x%3, has %4x%5"_qs.arg(nameOf(b))
                   .arg(needed.width())
                   .arg(needed.height())
                   .arg(b->width())
                   .arg(b->height());
}

void checkLineEdit(const QLineEdit* e, QStringList& out) {
    const QString text = e->text();
    if (text.isEmpty())
        return;
    // Ten pixels are held back from the text, so a field 120 px wide has room for 110.
    const int room = e->width() - 10;
    if (QFontMetrics(e->font()).horizontalAdvance(text) > room && !wholeInHint(e, text))
        out << u"%1: its text is cut and not in its hint"_qs.arg(nameOf(e));
}

// Only the current entry is measured; longer entries in the list go unreported until one is
// selected.
void checkCombo(const QComboBox* c, QStringList& out) {
    const QString text = c->currentText();
    if (text.isEmpty())
        return;
    const int room = c->width() - 40;  // the arrow and the frame
    if (QFontMetrics(c->font()).horizontalAdvance(text) > room && !wholeInHint(c, text))
        out << u"%1: «%2» is cut and not in its hint"_qs.arg(nameOf(c), text.left(40));
}

void checkTabBar(const QTabBar* bar, QStringList& out) {
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QRect r = bar->tabRect(i);
        if (!bar->rect().contains(r))
            out << u"%1: tab «%2» lies outside the tab bar"_qs.arg(nameOf(bar), bar->tabText(i));
        const int needed = QFontMetrics(bar->font()).horizontalAdvance(bar->tabText(i));
        // Each tab has its own tooltip, so the comparison is made here rather than through
        // wholeInHint. A title 50 px wide needs a tab of at least 58.
        if (r.width() < needed + 8 && bar->tabToolTip(i) != bar->tabText(i))
            out << u"%1: tab «%2» is cut and not in its hint"_qs.arg(nameOf(bar), bar->tabText(i));
    }
}

void checkGrid(const DbGrid* g, QStringList& out) {
    const QList<GridColumn>& columns = g->gridColumns();
    // Cells are measured in bold, usually the wider face, so the check leans towards reporting.
    QFont bold = g->font();
    bold.setBold(true);
    const QFontMetrics cells(bold);
    const QFontMetrics titles(g->horizontalHeader()->font());
    const QAbstractItemModel* m = g->model();
    if (!m)
        return;
    // rowAt gives -1 when no row lies at that height; the scan then starts at row 0.
    const int firstRow = qMax(0, g->rowAt(0));
    int lastRow = g->rowAt(g->viewport()->height() - 1);
    // The rows end above the bottom of the viewport, so the scan runs to the last one. In an empty
    // model this stays -1 and the row loop never runs.
    if (lastRow < 0)
        lastRow = m->rowCount() - 1;
    // The same index addresses the column descriptions, the view and the model, so all three must
    // keep the same column order.
    for (int c = 0; c < columns.size(); ++c) {
        if (g->isColumnHidden(c))
            continue;
        const int room = g->columnWidth(c) - 6;
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        if (titles.horizontalAdvance(title) > room)
            out << u"%1: the title «%2» is cut"_qs.arg(nameOf(g), title);
        // A column without a sample has its title checked but not its cells.
        if (columns[c].sample.isEmpty())
            continue;
        for (int r = firstRow; r <= lastRow && r < m->rowCount(); ++r) {
            const QString text = m->index(r, c).data().toString();
            if (cells.horizontalAdvance(text) > room)
                out << u"%1: «%2» in column «%3» is cut"_qs.arg(nameOf(g), text, title);
        }
    }
}

// A widget opts out of the bounds and overlap checks through this dynamic property; when it is not
// set, the result is false.
bool isFloating(const QWidget* w) {
    return w->property("floating").toBool();
}

void visit(const QWidget* w, QStringList& out);

// The casts also match derived classes, so check boxes and push buttons both go through
// checkButton.
void checkOne(const QWidget* w, QStringList& out) {
    if (const auto* l = qobject_cast<const QLabel*>(w))
        checkLabel(l, out);
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        checkButton(b, out);
    else if (const auto* e = qobject_cast<const QLineEdit*>(w))
        checkLineEdit(e, out);
    else if (const auto* c = qobject_cast<const QComboBox*>(w))
        checkCombo(c, out);
    else if (const auto* t = qobject_cast<const QTabBar*>(w))
        checkTabBar(t, out);
    if (const auto* g = qobject_cast<const DbGrid*>(w))
        checkGrid(g, out);
}

// The children a user sees as separate pieces of this widget; the inner parts of a
// compound control (a grid's scroll bars, a combo's button) are the control's own business.
QList<const QWidget*> piecesOf(const QWidget* w) {
    QList<const QWidget*> pieces;
    // This has to come before the QAbstractScrollArea test below: QScrollArea derives from that
    // class and would otherwise return no pieces, leaving its content unchecked.
    if (const auto* area = qobject_cast<const QScrollArea*>(w)) {
        if (area->widget() && area->widget()->isVisible())
            pieces << area->widget();
        return pieces;
    }
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QTabBar*>(w))
        return pieces;
    // Only the current page is taken, so the other pages are checked only if the caller switches
    // to them and runs the check again.
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
        pieces << tabs->tabBar();
        if (tabs->currentWidget())
            pieces << tabs->currentWidget();
        return pieces;
    }
    for (const QObject* o : w->children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        // Child windows such as dialogs are positioned on the screen, not inside this widget, so
        // their rectangles would mean nothing here. A hidden child drops out with everything below
        // it.
        if (!c || c->isWindow() || !c->isVisible() || qobject_cast<const QSplitterHandle*>(c) ||
            qobject_cast<const QMenu*>(c))
            continue;
        pieces << c;
    }
    return pieces;
}

// A scroll area that does not scroll sideways must not hide anything beyond its right edge.
void checkScrollArea(const QScrollArea* area, QStringList& out) {
    const QWidget* content = area->widget();
    if (!content || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return;
    if (content->width() > area->viewport()->width())
        out << u"%1: its content is %2 px wide in %3 px and cannot scroll sideways"_qs
                   .arg(nameOf(area))
                   .arg(content->width())
                   .arg(area->viewport()->width());
}

void visit(const QWidget* w, QStringList& out) {
    checkOne(w, out);
    if (const auto* area = qobject_cast<const QScrollArea*>(w))
        checkScrollArea(area, out);
    const QList<const QWidget*> pieces = piecesOf(w);
    const bool scrolled = qobject_cast<const QScrollArea*>(w) != nullptr;
    // The content of a scroll area may well be larger than the area, so no bounds are set for it;
    // checkScrollArea looks at its width instead.
    const QRect inside = scrolled ? QRect() : QRect(QPoint(0, 0), w->size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QWidget* a = pieces[i];
        const QRect ra = rectIn(a, w);
        // Pieces with no width or height show nothing and are not reported as outside.
        if (!scrolled && !isFloating(a) && !inside.contains(ra) && !ra.isEmpty())
            out << u"%1 runs outside %2 (%3,%4 %5x%6 in %7x%8)"_qs.arg(nameOf(a), nameOf(w))
                       .arg(ra.x())
                       .arg(ra.y())
                       .arg(ra.width())
                       .arg(ra.height())
                       .arg(w->width())
                       .arg(w->height());
        // Starting at i + 1 names each pair once. Pieces that merely touch do not intersect: one
        // covering x 0 to 99 and the next starting at 100 pass.
        for (qsizetype j = i + 1; j < pieces.size(); ++j) {
            const QWidget* b = pieces[j];
            if (isFloating(a) || isFloating(b))
                continue;
            if (ra.intersects(rectIn(b, w)))
                out << u"%1 overlaps %2"_qs.arg(nameOf(a), nameOf(b));
        }
        // Floating pieces are still descended into; only their own placement is exempt.
        visit(a, out);
    }
}

}  // namespace

// The ancestor must really be a parent of the widget, directly or further up, as mapTo requires.
// The position can be negative when the widget sticks out to the left or top.
QRect rectIn(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// The root's own text is checked too, but not its place in any parent. An empty list means nothing
// was found; repeated messages, such as one for a too-wide word occurring twice in a label, are
// kept once, in order of first appearance.
QStringList layoutProblems(const QWidget* root) {
    QStringList out;
    visit(root, out);
    out.removeDuplicates();
    return out;
}

}  // namespace korvel::test
