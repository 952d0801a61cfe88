#pragma once

// moc cannot parse the coroutine headers.
#ifndef Q_MOC_RUN
#include "ParloCore/dictation/Deferred.h"
#include <QCoro/QCoroTask>
#endif

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

struct pg_conn;
class QSocketNotifier;

namespace ParloCore {

// A value as PostgreSQL's text format gives it; absent is SQL NULL.
using PgValue = std::optional<QString>;
using PgRow = QList<PgValue>;

// One connection to a PostgreSQL server over libpq's non-blocking interface, driven by socket
// notifiers on the thread that owns it: nothing here waits for the server. One statement runs
// at a time; callers await each before sending the next. Main thread only.
//
// Destroying the connection while a caller awaits leaves that caller suspended for good.
class PgConnection : public QObject {
    Q_OBJECT

public:
    explicit PgConnection(QObject* parent = nullptr);
    ~PgConnection() override;

    // Connects with libpq connection parameters (for example "service=parlo"). Throws
    // ServiceError with libpq's reason; the parameters themselves never appear in it.
    QCoro::Task<> open(QByteArray parameters);
    bool isOpen() const;
    void close();

    // Runs one statement whose values are all bound parameters, sent as text. Yields the rows
    // with every value in text format. Throws ServiceError; when the connection broke, it is
    // closed and `lost` has been emitted.
    QCoro::Task<QList<PgRow>> query(QString sql, QList<PgValue> parameters = {});

signals:
    // A NOTIFY on a channel this connection listens to.
    void notified(QString channel);
    // The server went away or the connection broke.
    void lost();

private:
    enum class Phase { closed, connecting, idle, sending, receiving };

    void watchSocket(bool wantWrite);
    void socketReady(bool writable);
    void advanceConnecting();
    void flushOutput();
    void collectResults();
    void deliverNotifications();
    void breakDown(const QString& reason);
    void dropNotifiers();

    pg_conn* connection_ = nullptr;
    Phase phase_ = Phase::closed;
    int socket_ = -1;
    // Children of this object; released with deleteLater, as one may be emitting.
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    Deferred<> connected_;
    Deferred<QList<PgRow>> result_;
    QList<PgRow> rows_;
    QString error_;
    QString errorState_;
};

} // namespace ParloCore
