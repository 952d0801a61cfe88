#pragma once

// moc cannot parse the coroutine headers.
#ifndef Q_MOC_RUN
#include "ParloCore/dictation/Deferred.h"
#include <QCoro/QCoroTask>
#endif

#include "MirrorJournal.h"
#include "ParloCore/store/ModelContainerFactory.h"
#include "PgConnection.h"
#include "PgTransportSecurity.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace ParloCore {

class MirrorTable;
struct RemoteRecord;

// Mirrors the synced records (settings, styles, dictionary) of a Store to the user's own
// PostgreSQL database, named by a libpq connection service ("parlo"; host, database and user in
// the user's pg_service.conf, the password in ~/.pgpass). Without that service it stays off and
// changes nothing.
//
// Local inserts, changes and deletions are journalled with the store's own transaction and sent
// once the server answers; they count as sent only after the server confirmed them. Changes of
// other computers arrive through LISTEN/NOTIFY and are written into the main context, whose
// live queries then refresh. Of two changes of one record the later wins (by the instant the
// journal gave it, ties broken by device id); deletions are kept as marks. Everything runs on
// the main thread's event loop; nothing waits for the server. No connection parameter other
// than the service name is ever stored or shown here; of the service file only the host and
// the sslmode are read, to decide how the connection is protected.
class StoreMirror : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum class Status { off, connecting, connected, waitingToRetry };
    Q_ENUM(Status)

    static constexpr std::chrono::milliseconds defaultFirstRetryDelay{1000};
    static constexpr std::chrono::milliseconds defaultLongestRetryDelay{60000};
    // Changes are also pulled this often, and at every connection, so one whose notification
    // was lost still arrives.
    static constexpr std::chrono::milliseconds defaultPullInterval{30000};
    // A table takes new records from the server only while it holds fewer than this many: the
    // rest of a server's rows are passed over, so that no database can fill this computer.
    static constexpr int maxRecordsPerTable = 10000;

    explicit StoreMirror(Store& store,
                         QString service = ModelContainerFactory::cloudKitContainerIdentifier,
                         QObject* parent = nullptr);
    ~StoreMirror() override;

    // Starts mirroring if the service is defined and returns true; otherwise returns false and
    // leaves the store untouched. Call once, after the store is open.
    bool start();

    Status status() const { return status_; }
    // The libpq sslmode of the last connection attempt (see PgTransportSecurity); empty before
    // the first.
    QString sslMode() const { return transport_.sslMode; }
    // The root certificate that sslMode needs and that is missing (see PgTransportSecurity).
    QString missingRootCertificate() const { return transport_.missingRootCertificate; }
    // Local changes the server has not confirmed yet.
    qint64 pendingChangeCount();
    // Local changes the server refused; they wait until their record changes again.
    qint64 setAsideChangeCount();
    // After a failure the mirror retries after `first`, doubling up to `longest`.
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);
    void setPullInterval(std::chrono::milliseconds interval);

signals:
    void statusChanged();
    // Changes from the server were written into the local store.
    void pulled();
    // The server confirmed local changes.
    void pushed();
    // The server refused the change of record `id`; it is set aside.
    void changeSetAside(QUuid id);

private:
    QCoro::Task<> run();
    QCoro::Task<> session();
    QCoro::Task<> createTables();
    QCoro::Task<> pull(const MirrorTable& table);
    QCoro::Task<> push(const MirrorTable& table);
    struct Outgoing {
        MirrorChange change;
        QJsonObject row;
    };
    QCoro::Task<> send(const MirrorTable& table, QList<Outgoing> rows);
    struct Statement {
        QString sql;
        QList<PgValue> parameters;
    };
    // Runs the statements in one transaction that holds the mirror's lock on the database.
    QCoro::Task<> transaction(QList<Statement> statements);
    QCoro::Task<> nextWake();
    QCoro::Task<> retryAfter(std::chrono::milliseconds delay);
    void wake();
    void scheduleWake(std::chrono::milliseconds delay);
    void localChange(RecordType type, QUuid id, RecordChange change);
    void journalUnknownRecords();
    bool applyRemote(const MirrorTable& table, const RemoteRecord& remote,
                     QHash<QUuid, Record*>& records);
    void saveQuietly();
    void setStatus(Status status);

    Store& store_;
    QString service_;
    MirrorJournal journal_;
    PgConnection connection_;
    Status status_ = Status::off;
    PgTransportSecurity transport_;
    bool started_ = false;
    bool applyingRemote_ = false;
    bool pullWanted_ = true;
    bool pushWanted_ = true;
    Deferred<> wakeUp_;
    QTimer wakeTimer_;
    QTimer pullTimer_;
    Deferred<> retryDue_;
    QTimer retryTimer_;
    std::chrono::milliseconds firstRetryDelay_ = defaultFirstRetryDelay;
    std::chrono::milliseconds longestRetryDelay_ = defaultLongestRetryDelay;
};

} // namespace ParloCore
