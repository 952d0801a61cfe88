/*
 * Drives one libpq connection without blocking, moving through the phases closed, connecting,
 * idle, sending and receiving. open and query start the work, then suspend on a Deferred; socket
 * notifiers call socketReady, which takes the step the current phase needs. A statement passes
 * from query through flushOutput, repeated until the output is gone, to collectResults, which
 * gathers rows_ or the first error. Connection failures met during socket work go to breakDown,
 * which closes before it wakes the waiter.
 */
#include "PgConnection.h"

#include "ParloCore/dictation/ServiceError.h"
#include "PgStatementError.h"

#include <QSocketNotifier>
#include <libpq-fe.h>
#include <vector>

namespace ParloCore {

namespace {
QString lastErrorOf(pg_conn* connection) {
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}
} // namespace

PgConnection::PgConnection(QObject* parent)
    : QObject(parent) {}

PgConnection::~PgConnection() {
    close();
}

bool PgConnection::isOpen() const {
    return connection_ && phase_ != Phase::closed && phase_ != Phase::connecting;
}

void PgConnection::dropNotifiers() {
    for (QSocketNotifier* notifier : {readNotifier_, writeNotifier_}) {
        if (notifier) {
            // Deletion waits for the event loop, so disabling stops the notifier from firing on a
            // descriptor that PQfinish is about to close.
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    readNotifier_ = nullptr;
    writeNotifier_ = nullptr;
    socket_ = -1;
}

void PgConnection::close() {
    dropNotifiers();
    if (connection_)
        PQfinish(connection_);
    connection_ = nullptr;
    phase_ = Phase::closed;
}

QCoro::Task<> PgConnection::open(QByteArray parameters) {
    close();
    connection_ = PQconnectStart(parameters.constData());
    if (!connection_)
        throw ServiceError(QStringLiteral("Out of memory"));
    // libpq reports an early failure through a non-null connection in the bad state, which must
    // still be freed. The reason is copied first because close frees its source.
    if (PQstatus(connection_) == CONNECTION_BAD) {
        const QString reason = lastErrorOf(connection_);
        close();
        throw ServiceError(reason);
    }
    // libpq prints server notices on stderr by default; this program writes no log.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
    // watchSocket reads the phase, so it is set first. libpq wants the first poll made as if it
    // had asked to write, hence the true.
    phase_ = Phase::connecting;
    connected_ = Deferred<>();
    const Deferred<> connected = connected_;
    watchSocket(true);
    co_await connected;
}

QCoro::Task<QList<PgRow>> PgConnection::query(QString sql, QList<PgValue> parameters) {
    if (phase_ != Phase::idle)
        throw ServiceError(QStringLiteral("The database connection is not ready"));
    // encoded owns the UTF-8 bytes that values points into, so it must live until the send call
    // has copied them. A null adds only a pointer: for "a" and null, encoded has one entry and
    // values two.
    std::vector<QByteArray> encoded;
    std::vector<const char*> values;
    encoded.reserve(std::size_t(parameters.size()));
    for (const PgValue& parameter : parameters) {
        if (parameter) {
            encoded.push_back(parameter->toUtf8());
            values.push_back(encoded.back().constData());
        } else {
            values.push_back(nullptr);
        }
    }
    if (!PQsendQueryParams(connection_, sql.toUtf8().constData(), int(values.size()), nullptr,
                           values.data(), nullptr, nullptr, 0)) {
        const QString reason = lastErrorOf(connection_);
        breakDown(reason);
        throw ServiceError(reason);
    }
    // All of this is reset before flushOutput, which can run on to collectResults and settle the
    // statement before it returns.
    rows_.clear();
    error_.clear();
    errorState_.clear();
    result_ = Deferred<QList<PgRow>>();
    const Deferred<QList<PgRow>> result = result_;
    phase_ = Phase::sending;
    flushOutput();
    QList<PgRow> rows = co_await result;
    co_return rows;
}

void PgConnection::watchSocket(bool wantWrite) {
    // libpq may switch sockets between polls, for example when it tries the next host address, so
    // each call compares descriptors and rebuilds both notifiers on a change.
    const int socket = PQsocket(connection_);
    if (socket != socket_) {
        dropNotifiers();
        if (socket < 0) {
            breakDown(QStringLiteral("The database connection has no socket"));
            return;
        }
        socket_ = socket;
        readNotifier_ = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        writeNotifier_ = new QSocketNotifier(socket, QSocketNotifier::Write, this);
        connect(readNotifier_, &QSocketNotifier::activated, this, [this] { socketReady(false); });
        connect(writeNotifier_, &QSocketNotifier::activated, this, [this] { socketReady(true); });
    }
    // While connecting, libpq must be polled only for the direction it asked for.
    readNotifier_->setEnabled(phase_ != Phase::connecting || !wantWrite);
    // A socket is writable most of the time, so a write notifier left on without pending output
    // would fire over and over.
    writeNotifier_->setEnabled(wantWrite);
}

void PgConnection::socketReady(bool writable) {
    switch (phase_) {
    case Phase::closed:
        return;
    case Phase::connecting:
        advanceConnecting();
        return;
    case Phase::sending:
        // Input is read even while sending: a server blocked on its own output might otherwise
        // stop reading ours, and neither side would advance.
        if (!writable && !PQconsumeInput(connection_)) {
            breakDown(lastErrorOf(connection_));
            return;
        }
        deliverNotifications();
        if (connection_)
            flushOutput();
        return;
    case Phase::idle:
    case Phase::receiving:
        // Reading while idle picks up notifications and reveals a dropped connection with no
        // statement running.
        if (!PQconsumeInput(connection_)) {
            breakDown(lastErrorOf(connection_));
            return;
        }
        deliverNotifications();
        if (phase_ == Phase::receiving)
            collectResults();
        return;
    }
}

void PgConnection::advanceConnecting() {
    switch (PQconnectPoll(connection_)) {
    case PGRES_POLLING_READING:
        watchSocket(false);
        return;
    case PGRES_POLLING_WRITING:
        watchSocket(true);
        return;
    case PGRES_POLLING_OK: {
        // Without this mode PQflush could block instead of reporting output left over.
        if (PQsetnonblocking(connection_, 1) != 0) {
            breakDown(lastErrorOf(connection_));
            return;
        }
        phase_ = Phase::idle;
        watchSocket(false);
        // The phase is already idle because resolve resumes the waiter at once, and the caller of
        // open may send a query straight away.
        Deferred<> connected = connected_;
        connected.resolve();
        return;
    }
    default:
        breakDown(lastErrorOf(connection_));
        return;
    }
}

void PgConnection::flushOutput() {
    const int pending = PQflush(connection_);
    if (pending < 0) {
        breakDown(lastErrorOf(connection_));
        return;
    }
    if (pending > 0) {
        watchSocket(true);
        return;
    }
    // Results may have been read during sending, with no further socket event to announce them, so
    // they are collected right here.
    phase_ = Phase::receiving;
    watchSocket(false);
    collectResults();
}

// libpq parses a NOTIFY that arrives among the results into its queue; nothing else would
// deliver it, as its bytes have left the socket. So every pass ends by draining the queue.
void PgConnection::collectResults() {
    while (!PQisBusy(connection_)) {
        PGresult* result = PQgetResult(connection_);
        if (!result) {
            phase_ = Phase::idle;
            deliverNotifications();
            Deferred<QList<PgRow>> finished = result_;
            if (!error_.isEmpty()) {
                finished.reject(std::make_exception_ptr(PgStatementError(error_, errorState_)));
            } else {
                // Emptied before resolve, since the resumed waiter may start another query that
                // fills rows_ again.
                QList<PgRow> rows = std::move(rows_);
                rows_.clear();
                finished.resolve(std::move(rows));
            }
            return;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK) {
            const int columns = PQnfields(result);
            for (int row = 0; row < PQntuples(result); ++row) {
                PgRow values;
                values.reserve(columns);
                for (int column = 0; column < columns; ++column) {
                    // PQgetvalue gives an empty string for NULL too, so only this test keeps them
                    // apart.
                    if (PQgetisnull(result, row, column))
                        values.append(std::nullopt);
                    else
                        values.append(QString::fromUtf8(PQgetvalue(result, row, column),
                                                        PQgetlength(result, row, column)));
                }
                rows_.append(std::move(values));
            }
        } else if (status != PGRES_COMMAND_OK && error_.isEmpty()) {
            // The first error wins, and collecting goes on until the null result, as libpq needs
            // before it accepts another statement.
            error_ = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            errorState_ = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        }
        PQclear(result);
        if (PQstatus(connection_) == CONNECTION_BAD) {
            breakDown(error_.isEmpty() ? lastErrorOf(connection_) : error_);
            return;
        }
    }
    deliverNotifications();
}

void PgConnection::deliverNotifications() {
    while (PGnotify* notification = PQnotifies(connection_)) {
        const QString channel = QString::fromUtf8(notification->relname);
        PQfreemem(notification);
        emit notified(channel);
        if (!connection_)
            return;
    }
}

// Closes the connection, then fails whoever waits on it. Waiters resume synchronously and may
// open a new connection, so nothing here touches the state after that.
void PgConnection::breakDown(const QString& reason) {
    const Phase phase = phase_;
    Deferred<> connected = connected_;
    Deferred<QList<PgRow>> result = result_;
    close();
    const auto error = std::make_exception_ptr(
        ServiceError(reason.isEmpty() ? QStringLiteral("The database connection broke") : reason));
    // The phase saved before close tells which Deferred has a waiter. In idle neither has; when
    // the send call fails, query throws by itself.
    if (phase == Phase::connecting)
        connected.reject(error);
    else if (phase == Phase::sending || phase == Phase::receiving)
        result.reject(error);
    emit lost();
}

} // namespace ParloCore
