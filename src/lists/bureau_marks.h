#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Where an IPRA's report to the bureau stands, as the lists mark it (the rules: the work
// lists «К отправке в бюро» and «Просрочена отправка», and kv_bureau_sent in db/schema.sql).
// A report sent and unchanged since; sent and changed since (to be sent again); never sent
// and past its day; ready and not sent yet. Nothing to say: none.
enum class BureauMark { Sent = 1, ChangedAfterSending = 2, Late = 3, ToSend = 4 };

QString BureauMarkName(BureauMark mark);
// What the mark means, for its hint.
QString BureauMarkHint(BureauMark mark);
std::optional<BureauMark> BureauMarkOfCode(int code);

// The mark's code of the row `row` (its id and enddt), the day being the parameter `today`;
// NULL when there is nothing to say.
QString bureauMarkSql(const QString& row, const QString& today);
// Sent and not changed since, for the row's id.
QString bureauSentSql(const QString& row);

}  // namespace korvel
