// A query read in screens: the first rows at once, the rest behind them (see query.h).
#include "data/connection.h"
#include "data/errors.h"
#include "data/list_reader.h"
#include "data/query.h"

namespace korvel {

namespace {

// A step of the rest: the reader's thread reads the next while the window takes this one.
constexpr int kRowsPerStep = 10000;

}  // namespace

void Query::openStream() {
    // Made again whenever the program's connection has opened since: a new sign-in, other
    // settings or a reconnect must reach the list's reads too. A reader still busy with an
    // earlier read (the server sorting a long list) is left to end on its own, so that the
    // new read does not wait for it.
    connection().ensureOpen();
    std::erase_if(retired_, [](const std::unique_ptr<ListReader>& r) { return !r->busy(); });
    if (!reader_ || readerMadeFor_ != connection().generation() || reader_->busy()) {
        if (reader_)
            retired_.push_back(std::move(reader_));
        reader_ = std::make_unique<ListReader>(connection().settings(), connection().afterOpen());
        readerMadeFor_ = connection().generation();
    }
    read_ = reader_->start(positionalText(), boundValues(), firstRows_, kRowsPerStep, [this] {
        QMetaObject::invokeMethod(
            this, [this] { takeRest(false); }, Qt::QueuedConnection);
    });
    setColumns(read_->columns, read_->isBit);
    rows_ = std::move(read_->first);
    streaming_ = read_->more;
    if (!streaming_)
        read_.reset();
    open_ = true;
    current_ = 0;
    visible_.reset();
    notifyResult();
}

void Query::rowsArrived(int first) {
    if (int(rows_.rowCount()) <= first)
        return;
    if (suspended_)
        pendingResult_ = true;
    else
        emit rowsAppended(first, int(rows_.rowCount()) - 1);
}

QString Query::takeRest(bool wait) {
    if (!streaming_ || !read_)
        return {};
    const int first = int(rows_.rowCount());
    RowStore chunk;
    QString failure;
    ListReader::Taken taken;
    while ((taken = read_->take(chunk, failure, wait)) == ListReader::Taken::Rows)
        rows_.appendRows(chunk);
    rowsArrived(first);
    if (taken == ListReader::Taken::End) {
        endStream();
        if (wait || failure.isEmpty())
            emit fetchFinished();
        else
            emit fetchFailed(failure);
    }
    return failure;
}

void Query::fetchAll() {
    const QString failure = takeRest(true);
    if (!failure.isEmpty())
        throw DbError(failure);
}

void Query::endStream() {
    streaming_ = false;
    if (!read_)
        return;
    read_->cancel();
    // The server stops working the rest out at once (a long list's sort takes seconds)
    // instead of doing it for nobody beside the reads that follow, where the login may
    // cancel its own statements; a statement it is not running by then ignores the request.
    // Never inside a transaction, which a refusal would end.
    if (read_->underWay() && reader_ && reader_->serverPid() > 0 && connection().isOpen() &&
        !connection().inTransaction()) {
        try {
            connection().run(u"select pg_cancel_backend(?)"_qs, {reader_->serverPid()}).finish();
        } catch (const DbError&) {
        }
    }
    read_.reset();
}

}  // namespace korvel
