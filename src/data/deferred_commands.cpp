/*
 * Queues commands and sends them joined with the next statement as one prepared text. add() only
 * stores; send() empties the queue, gets a query for the joined text from prepared(), binds the
 * values in order and steps to the last result. The returned reference points into the cache, so
 * its rows must be read before the next send(), which may clear or move the entry.
 */
#include "data/deferred_commands.h"

#include "data/connection.h"
#include "data/errors.h"

#include <QSqlError>

namespace korvel {
namespace {

// "…;" and "…" join alike: an empty statement between two would be a result of its own.
QString withoutTrailingSemicolon(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1) == u';'))
        --end;
    return text.left(end);
}

}  // namespace

DeferredCommands::~DeferredCommands() = default;

void DeferredCommands::add(const QString& positionalText, QList<QVariant> values) {
    pending_.push_back({withoutTrailingSemicolon(positionalText), std::move(values)});
}

QSqlQuery& DeferredCommands::prepared(const QString& text) {
    // Queries prepared on an earlier connection generation can't be reused. At 64 entries the
    // whole cache is dropped, even if this text is in it.
    if (preparedGeneration_ != connection_.generation() || prepared_.size() >= kPreparedKept) {
        prepared_.clear();
        preparedGeneration_ = connection_.generation();
    }
    if (auto it = prepared_.find(text); it != prepared_.end())
        return *it;
    QSqlQuery q(connection_.database());
    q.setForwardOnly(true);
    if (!q.prepare(text))
        connection_.fail(q.lastError());
    return *prepared_.insert(text, std::move(q));
}

QSqlQuery& DeferredCommands::send(const QString& positionalText, const QList<QVariant>& values) {
    // Taken first: whatever happens below, the held commands have had their one chance.
    std::vector<Pending> pending;
    pending.swap(pending_);
    QStringList texts;
    texts.reserve(qsizetype(pending.size()) + 1);
    for (const Pending& p : pending)
        texts.append(p.text);
    if (!positionalText.isEmpty())
        texts.append(positionalText);
    QSqlQuery& q = prepared(texts.join(u";\n"_qs));
    // Positions run on across the joined texts: a held command with two values takes 0 and 1, and
    // the query's first value is 2.
    int position = 0;
    for (const Pending& p : pending)
        for (const QVariant& v : p.values)
            q.bindValue(position++, v);
    for (const QVariant& v : values)
        q.bindValue(position++, v);
    if (!q.exec())
        connection_.fail(q.lastError());
    // One result per statement; the last is the caller's.
    for (qsizetype i = 1; i < texts.size(); ++i) {
        // With two held commands and a query there are three results, so this steps twice. With an
        // empty positionalText, the last held command's result is the one returned.
        if (!q.nextResult()) {
            if (q.lastError().isValid())
                connection_.fail(q.lastError());
            throw DbError(u"Сервер вернул меньше результатов, чем было отправлено команд"_qs);
        }
    }
    return q;
}

}  // namespace korvel
