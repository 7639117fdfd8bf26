// Assigning one organisation to the selected rows, and where the list stands afterwards.
#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "pages/changed_row.h"
#include "pages/distribute/assign_texts.h"
#include "pages/distribute/distribute_page.h"
#include "pages/grid/db_grid.h"
#include "pages/lists/ipra_list_control.h"
#include "platform/dialogs.h"
#include "records/org.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <algorithm>

namespace korvel {

std::vector<int> DistributePage::selectedRows() const {
    std::vector<int> rows;
    if (QItemSelectionModel* sel = dbgDistrIpra->selectionModel())
        for (const QModelIndex& i : sel->selectedRows())
            rows.push_back(i.row());
    // SetRespMoRows takes rows.back() as the lowest row on the list, so the order must be
    // ascending; a selection model does not promise one.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Captures the row as the grid holds it now. The organisation id and mo_udt go along as the seen
// state that assignTargets hands to the update; a NULL organisation becomes 0.
DistributePage::AssignTarget DistributePage::targetOfRow(int row) const {
    const auto text = [this, row](const char16_t* field) {
        return dbgDistrIpra->rawValue(row, QString::fromUtf16(field)).toString().trimmed();
    };
    const QVariant resp = dbgDistrIpra->rawValue(row, u"resp_mo_id"_qs);
    return {dbgDistrIpra->rawValue(row, u"id"_qs).toInt(), text(u"prgnum"),
            PersonShortName(text(u"lname"), text(u"fname"), text(u"sname")),
            resp.isNull() ? 0 : resp.toInt(),
            dbgDistrIpra->rawValue(row, u"mo_udt"_qs).toDateTime()};
}

// Writes the targets in one transaction and returns the numbers of those refused. A refused row
// does not stop the others: with five targets and two refused, three are still committed. An
// exception leaves before the commit.
QStringList DistributePage::assignTargets(const std::vector<AssignTarget>& targets, int respMoId,
                                          const QString& respMo) {
    QStringList refused;
    Command& set = dm->adocDistrSetRespMo;
    Transaction transaction(dm->conPg);
    for (const AssignTarget& t : targets) {
        set.setInteger(u"prgid"_qs, t.prgid);
        set.setInteger(u"resp_mo_id"_qs, respMoId);
        set.setText(u"resp_mo"_qs, respMo);
        set.setInteger(u"seen_resp_mo_id"_qs, t.seenRespMoId);
        set.setDateTime(u"seen_udt"_qs, t.seenUdt);
        // The update is expected to hit exactly one row; any other count means the row no longer
        // matched what the user saw.
        if (set.executeCounted() != 1)
            refused << t.prgnum;
    }
    transaction.commit();
    return refused;
}

void DistributePage::SetRespMoRows(const std::vector<int>& rows, int respMoId,
                                   const QString& respMo) {
    if (!curOrg || curOrg->lvl == 0)
        throw Error(u"Распределение ИПРА недоступно организации-исполнителю"_qs);
    if (rows.empty())
        return;
    // The targets are collected before the question is asked, so what gets written is checked
    // against the rows as they stood when the user was asked.
    std::vector<AssignTarget> targets;
    targets.reserve(rows.size());
    for (int row : rows)
        targets.push_back(targetOfRow(row));
    if (!Dialogs::ask(this, AssignManyQuestion(int(targets.size()), respMo)))
        return;
    const QStringList refused = assignTargets(targets, respMoId, respMo);
    if (!refused.isEmpty())
        Dialogs::refuse(this, RefusedRowsText(refused, int(targets.size() - refused.size())));
    // The user goes on below the last row assigned: the first row after it left unselected.
    int next = rows.back() + 1;
    showAfterAssignment(next);
}

// Callers pass -1 when there is no row to move to. The details are refilled before the
// organisation is cleared, because dbgDistrIpraCellClick may itself select one. Changing the index
// from code does not emit activated, so the button is left to the guard in bSetRespMoClick, which
// runs after this returns.
void DistributePage::showAfterAssignment(int nextRow) {
    Query& q = dm->adoqDistrIpra;
    // Standing on the next row, the re-read finds it by its IPRA; past the end it keeps the
    // row number, which under «нераспределенные» is the row before.
    if (nextRow >= 0 && nextRow < q.recordCount())
        q.gotoBookmark(nextRow);
    listDistr_->reread();
    dbgDistrIpraCellClick();
    cbRespMOlist->setCurrentIndex(-1);
    dbgDistrIpra->setFocus(Qt::OtherFocusReason);
}

}  // namespace korvel
