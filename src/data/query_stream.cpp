// A query read in screens: the first rows at once, the rest behind them (see query.h).
#include "data/connection.h"
#include "data/errors.h"
#include "data/query.h"

namespace korvel {

namespace {

// One step behind the first screen: short enough to keep the window answering.
constexpr int kRowsPerStep = 2000;
const QString kCursor = QStringLiteral("korvel_rows");

}  // namespace

void Query::openStream() {
    // Made again whenever the program's connection has opened since: a new sign-in, other
    // settings or a reconnect must reach the list's reads too.
    connection().ensureOpen();
    if (!side_ || sideMadeFor_ != connection().generation()) {
        side_ = std::make_unique<Connection>(connection().settings());
        side_->signInLike(connection());
        sideMadeFor_ = connection().generation();
    }
    side_->ensureOpen();
    side_->beginTransaction();
    try {
        side_
            ->run(u"DECLARE "_qs + kCursor + u" NO SCROLL CURSOR FOR "_qs + positionalText(),
                  boundValues())
            .finish();
        streaming_ = true;
        rows_.clear();
        columns_.clear();
        const bool more = fetchChunk(firstRows_);
        open_ = true;
        current_ = 0;
        visible_.reset();
        if (more)
            streamStep_.start();
        else
            endStream();
    } catch (const DbError&) {
        streaming_ = false;
        try {
            side_->rollback();
        } catch (const DbError&) {
        }
        throw;
    }
    notifyResult();
}

bool Query::fetchChunk(int rows) {
    QSqlQuery q = side_->run(u"FETCH FORWARD %1 FROM "_qs.arg(rows) + kCursor);
    if (columns_.isEmpty())
        readColumns(q);
    const size_t before = rows_.rowCount();
    readRows(q);
    return rows_.rowCount() - before == size_t(rows);
}

void Query::rowsArrived(int first) {
    if (int(rows_.rowCount()) <= first)
        return;
    if (suspended_)
        pendingResult_ = true;
    else
        emit rowsAppended(first, int(rows_.rowCount()) - 1);
}

void Query::fetchStep() {
    if (!streaming_)
        return;
    const int first = int(rows_.rowCount());
    try {
        const bool more = fetchChunk(kRowsPerStep);
        rowsArrived(first);
        if (more) {
            streamStep_.start();
            return;
        }
        endStream();
        emit fetchFinished();
    } catch (const DbError& e) {
        rowsArrived(first);
        endStream();
        emit fetchFailed(e.text());
    }
}

void Query::fetchAll() {
    if (!streaming_)
        return;
    streamStep_.stop();
    const int first = int(rows_.rowCount());
    try {
        while (fetchChunk(kRowsPerStep * 10)) {
        }
    } catch (const DbError&) {
        rowsArrived(first);
        endStream();
        emit fetchFinished();
        throw;
    }
    rowsArrived(first);
    endStream();
    emit fetchFinished();
}

void Query::endStream() {
    if (!streaming_)
        return;
    streamStep_.stop();
    streaming_ = false;
    // Ending the read-only transaction closes its cursor; a lost connection has ended both.
    try {
        side_->rollback();
    } catch (const DbError&) {
    }
}

}  // namespace korvel
