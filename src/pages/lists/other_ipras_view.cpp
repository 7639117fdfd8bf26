/*
 * Lists a person's other IPRAs under a caption that counts them. setIpras() replaces the whole
 * content, and each item carries the id of its IPRA in Qt::UserRole. A click reads that id back
 * and emits chosen(); the view itself moves nowhere.
 */
#include "pages/lists/other_ipras_view.h"

#include "pages/state_colours.h"
#include "pages/widgets.h"
#include "records/ipra_states.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace korvel {

OtherIprasView::OtherIprasView(QWidget* parent) : QFrame(parent) {
    setObjectName(u"pOtherIpras"_qs);
    setFrameShape(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);  // no taller than its lines
    auto* col = new QVBoxLayout(this);
    col->setSpacing(2);
    lOtherIpras = named(new QLabel(this), u"lOtherIpras"_qs);
    lbOtherIpras = named(new QListWidget(this), u"lbOtherIpras"_qs);
    lbOtherIpras->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for about five lines, after which the list scrolls: a font height of 16 gives 16 * 5 +
    // 8 = 88 pixels.
    lbOtherIpras->setMaximumHeight(lbOtherIpras->fontMetrics().height() * 5 + 8);
    col->addWidget(lOtherIpras);
    col->addWidget(lbOtherIpras);
    // Bound to clicks rather than to the current item, so refilling the list or moving by arrow
    // keys does not send the page elsewhere.
    connect(lbOtherIpras, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item)
            emit chosen(item->data(Qt::UserRole).toInt());
    });
    // Starts the view hidden, with a count of 0 in the caption.
    setIpras({});
}

QString OtherIprasView::itemText(const PersonIpra& p) {
    return u"№ %1 от %2 — %3"_qs.arg(p.number, p.date.toString(u"dd.MM.yyyy"_qs),
                                     IpraStateName(p.state));
}

void OtherIprasView::setIpras(const QList<PersonIpra>& ipras) {
    lbOtherIpras->clear();
    lOtherIpras->setText(u"Другие ИПРА этого человека (%1)"_qs.arg(ipras.size()));
    for (const PersonIpra& p : ipras) {
        // Passing the list as parent appends the item and gives the list ownership; clear()
        // deletes it at the next refill.
        auto* item = new QListWidgetItem(itemText(p), lbOtherIpras);
        item->setData(Qt::UserRole, p.id);
        // Black text goes only with a coloured background, to stay readable under a dark theme;
        // other items keep the palette's colours.
        if (const auto c = IpraStateColour(p.state)) {
            item->setBackground(*c);
            item->setForeground(Qt::black);
        }
    }
    // A person with one IPRA has nothing to show here.
    setVisible(!ipras.isEmpty());
}

}  // namespace korvel
