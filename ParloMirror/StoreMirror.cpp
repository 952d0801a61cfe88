/*
 * Keeps local records and a PostgreSQL copy in step through one long-lived coroutine that
 * connects, pulls, pushes and sleeps until woken. start() journals differences that arose earlier,
 * connects the signals and launches run(), which opens the connection, hands over to session() and
 * waits before trying again once that ends. Signal handlers and timers run no queries themselves:
 * they raise pullWanted_ or pushWanted_ or just wake the session, so statements go out one after
 * another. The journal keeps the pulled revision of each table and the delivery state of local
 * changes, so work resumes from there after a reconnection.
 */
#include "StoreMirror.h"

#include "MirrorTable.h"
#include "ParloCore/dictation/ServiceError.h"
#include "PgServiceFile.h"
#include "PgStatementError.h"
#include "PgTransportSecurity.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace ParloCore {

namespace {
// Used both as an unquoted identifier in LISTEN, which PostgreSQL folds to lower case, and as a
// plain string in pg_notify, which is taken literally. It must therefore stay lower case and a
// valid identifier, or notifications would go to a channel nobody listens on.
const QString changeChannel = QStringLiteral("parlo_changes");
// Serialises every writer of the mirror's tables, so revisions become visible in order.
const QString mirrorLockKey = QStringLiteral("7020098436673093377");
// Shared by pulling and pushing; both loops take a batch shorter than this as the last one.
constexpr int batchSize = 1000;
// Local changes made in one burst go out together.
constexpr std::chrono::milliseconds pushDelay{20};

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

FetchDescriptor byId(QUuid id) {
    return {Predicate::equals(QStringLiteral("id"), id), {}, 1};
}

qint64 lastUpdate(const Record& record) {
    return record.property("updatedAt").toDateTime().toMSecsSinceEpoch();
}

QHash<QUuid, Record*> recordsById(ModelContext& context, const RecordTable& table) {
    QHash<QUuid, Record*> records;
    for (Record* record : context.fetch(table, {}))
        records.insert(record->id(), record);
    return records;
}

// Raises a flag for the length of a scope, also when an exception leaves it. The destructor sets
// false rather than the earlier value, so two of these on the same flag must not nest.
struct Flag {
    bool& flag;
    explicit Flag(bool& value)
        : flag(value) {
        flag = true;
    }
    ~Flag() { flag = false; }
};
} // namespace

StoreMirror::StoreMirror(Store& store, QString service, QObject* parent)
    : QObject(parent)
    , store_(store)
    , service_(std::move(service))
    , journal_(store.connection()) {
    wakeTimer_.setSingleShot(true);
    connect(&wakeTimer_, &QTimer::timeout, this, &StoreMirror::wake);
    pullTimer_.setInterval(defaultPullInterval);
    connect(&pullTimer_, &QTimer::timeout, this, [this] {
        pullWanted_ = true;
        scheduleWake(std::chrono::milliseconds(0));
    });
    // Resolving a local copy leaves the member free to be replaced by the next retryAfter().
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] {
        Deferred<> due = retryDue_;
        due.resolve();
    });
}

// A task still suspended in run() waits on members destroyed here and is never resumed.
StoreMirror::~StoreMirror() = default;

// The order matters: the journal must be prepared before unknown records are entered, and that
// happens before recordChanged is connected. On a failure started_ stays false, so the change
// counts keep answering 0 without touching the journal.
bool StoreMirror::start() {
    if (started_ || !PgServiceFile::defines(service_))
        return false;
    try {
        journal_.prepare();
        journalUnknownRecords();
    } catch (const ServiceError&) {
        return false;
    }
    saveQuietly();
    started_ = true;
    connect(&store_.mainContext(), &ModelContext::recordChanged, this, &StoreMirror::localChange);
    connect(&connection_, &PgConnection::notified, this, [this] {
        pullWanted_ = true;
        scheduleWake(std::chrono::milliseconds(0));
    });
    // No flag is raised here. The wake only gets the session out of nextWake(), so that its loop
    // sees the closed connection and returns to run().
    connect(&connection_, &PgConnection::lost, this,
            [this] { scheduleWake(std::chrono::milliseconds(0)); });
    pullTimer_.start();
    // Not awaited: a QCoro task starts at once, runs to its first suspension and then continues
    // from the event loop.
    run();
    return true;
}

qint64 StoreMirror::pendingChangeCount() {
    return started_ ? journal_.count(MirrorJournal::Delivery::unsent) : 0;
}

qint64 StoreMirror::setAsideChangeCount() {
    return started_ ? journal_.count(MirrorJournal::Delivery::setAside) : 0;
}

void StoreMirror::setPullInterval(std::chrono::milliseconds interval) {
    pullTimer_.setInterval(interval);
}

void StoreMirror::setRetryDelays(std::chrono::milliseconds first,
                                 std::chrono::milliseconds longest) {
    firstRetryDelay_ = first;
    longestRetryDelay_ = longest;
}

// With the default delays, repeated failures to connect wait 1, 2, 4, 8, 16, 32 and then 60
// seconds. A successful open() resets the delay, so a session that breaks later is retried after
// the first delay again.
QCoro::Task<> StoreMirror::run() {
    std::chrono::milliseconds delay = firstRetryDelay_;
    for (;;) {
        setStatus(Status::connecting);
        try {
            transport_ = PgTransportSecurity::forService(service_);
            co_await connection_.open(transport_.connectionParameters(service_));
            delay = firstRetryDelay_;
            co_await session();
        } catch (const std::exception&) {
        }
        // Reached after an exception and after a normal return of session() alike, so the next
        // open() starts from a closed connection.
        connection_.close();
        setStatus(Status::waitingToRetry);
        co_await retryAfter(delay);
        delay = std::min(delay * 2, longestRetryDelay_);
    }
}

QCoro::Task<> StoreMirror::session() {
    co_await createTables();
    // Listening starts before the first pull. A change committed while that pull runs then still
    // raises a notification and leads to another pull.
    co_await connection_.query(QStringLiteral("LISTEN ") + changeChannel);
    setStatus(Status::connected);
    pullWanted_ = true;
    pushWanted_ = true;
    while (connection_.isOpen()) {
        if (pullWanted_) {
            // Cleared before the queries, not after: a notification that arrives while they are
            // awaited sets the flag again, and the loop pulls once more.
            pullWanted_ = false;
            for (const MirrorTable& table : MirrorTable::all())
                co_await pull(table);
        } else if (pushWanted_) {
            pushWanted_ = false;
            for (const MirrorTable& table : MirrorTable::all())
                co_await push(table);
        } else {
            // Nothing suspends between testing the flags and creating the new Deferred in
            // nextWake(), so no wake can slip in between on this thread.
            co_await nextWake();
        }
    }
}

QCoro::Task<> StoreMirror::createTables() {
    QList<Statement> statements;
    QSet<QString> seen;
    for (const MirrorTable& table : MirrorTable::all()) {
        for (const QString& sql : table.createStatements()) {
            // Tables may share a creation statement; each distinct one is run once, in the order
            // first seen.
            if (!seen.contains(sql))
                statements.append({sql, {}});
            seen.insert(sql);
        }
    }
    statements.append(
        {QStringLiteral("CREATE TABLE IF NOT EXISTS parlo_mirror (id uuid PRIMARY KEY)"), {}});
    // The lock taken by transaction() makes this check and insert exclusive among mirrors. Without
    // it, two computers connecting to a new database at once could each add an identity.
    statements.append({QStringLiteral("INSERT INTO parlo_mirror (id) SELECT gen_random_uuid() "
                                      "WHERE NOT EXISTS (SELECT 1 FROM parlo_mirror)"),
                       {}});
    co_await transaction(statements);
    const QList<PgRow> identity = co_await connection_.query(
        QStringLiteral("SELECT id::text FROM parlo_mirror ORDER BY id LIMIT 1"));
    if (identity.isEmpty() || identity[0].isEmpty() || !identity[0][0])
        throw ServiceError(QStringLiteral("The mirror database has no identity"));
    // Done before the session's first pull or push, which read their revisions and unsent changes
    // from the journal.
    journal_.followDatabase(*identity[0][0]);
    saveQuietly();
}

QCoro::Task<> StoreMirror::pull(const MirrorTable& table) {
    for (;;) {
        const qint64 after = journal_.revision(table.local());
        // (gcc 12 can't keep an initializer list alive across co_await.)
        const QList<PgValue> range{QString::number(after), QString::number(batchSize)};
        const QList<PgRow> rows = co_await connection_.query(table.selectStatement(), range);
        if (rows.isEmpty())
            co_return;
        qint64 last = after;
        bool changed = false;
        {
            // Writing remote records makes the context report changes; while this flag is up,
            // localChange() ignores them, so they are not journalled as local and sent back. The
            // block contains no co_await, so no unrelated local edit can be ignored meanwhile.
            const Flag applying(applyingRemote_);
            // Built after the query has returned and dropped before the next one, as records may
            // be deleted while the coroutine is suspended.
            QHash<QUuid, Record*> records = recordsById(store_.mainContext(), table.local());
            for (const PgRow& row : rows) {
                // The revision also moves past rows that are not decoded or not applied; otherwise
                // a full batch of such rows would be fetched again forever.
                last = std::max(last, MirrorTable::revisionOf(row));
                // applyRemote() stands on the left of the || so that it still runs for later rows
                // once `changed` is true.
                if (const std::optional<RemoteRecord> remote = table.decode(row, now()))
                    changed = applyRemote(table, *remote, records) || changed;
            }
            journal_.setRevision(table.local(), last);
        }
        saveQuietly();
        if (changed)
            emit pulled();
        if (rows.size() < batchSize)
            co_return;
    }
}

bool StoreMirror::applyRemote(const MirrorTable& table, const RemoteRecord& remote,
                              QHash<QUuid, Record*>& records) {
    const MirrorChange& change = remote.change;
    const std::optional<MirrorChange> known = journal_.find(table.local(), change.id);
    if (known && !change.supersedes(*known, now()))
        return false;
    ModelContext& context = store_.mainContext();
    Record* record = records.value(change.id);
    if (change.deleted) {
        if (record)
            context.remove(record);
        // The map must follow each removal and insertion, because later rows of the same batch
        // look up their record in it and its size enforces the limit.
        records.remove(change.id);
    } else if (record) {
        table.apply(remote, *record);
    } else {
        // Only new records are limited: with 10000 held, updates and deletions of known ones still
        // pass, and a deletion makes room for one more.
        if (records.size() >= maxRecordsPerTable)
            return false;
        std::unique_ptr<Record> copy = Record::create(table.local(), change.id);
        table.apply(remote, *copy);
        // The pointer is stored before release() empties `copy` and hands the record to the
        // context.
        records.insert(change.id, copy.get());
        context.insert(copy.release());
    }
    // Also reached for a deletion whose record does not exist here, so the journal learns of the
    // deletion mark.
    journal_.recordRemote(table.local(), change);
    return true;
}

QCoro::Task<> StoreMirror::push(const MirrorTable& table) {
    for (;;) {
        const QList<MirrorChange> changes = journal_.unsent(table.local(), batchSize);
        if (changes.isEmpty())
            co_return;
        const QHash<QUuid, Record*> records = recordsById(store_.mainContext(), table.local());
        QList<Outgoing> rows;
        for (const MirrorChange& change : changes) {
            // A deletion is encoded without a record. The rows hold finished JSON and no record
            // pointers, so records may disappear while send() is suspended.
            Record* record = change.deleted ? nullptr : records.value(change.id);
            if (record && !table.canSend(*record))
                journal_.mark(table.local(), change, MirrorJournal::Delivery::setAside);
            else
                rows.append({change, table.encode(change, record)});
        }
        co_await send(table, rows);
        saveQuietly();
        emit pushed();
        if (changes.size() < batchSize)
            co_return;
    }
}

// A batch whose data the server refuses is split in halves until the refused changes are
// alone; those are set aside and the rest goes out. Any other failure ends the session, and the
// batch goes out again after the reconnection.
QCoro::Task<> StoreMirror::send(const MirrorTable& table, QList<Outgoing> rows) {
    if (rows.isEmpty())
        co_return;
    // The whole batch travels as one JSON array in a single bound parameter.
    QJsonArray array;
    for (const Outgoing& row : rows)
        array.append(row.row);
    const QList<Statement> upsert{
        {table.upsertStatement(),
         {QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)),
          QString::number(MirrorChange::latestBelievable(now()))}}};
    // C++ forbids co_await inside a catch handler, so the refusal is only noted there and the
    // halves are sent afterwards.
    bool refused = false;
    try {
        co_await transaction(upsert);
    } catch (const PgStatementError& error) {
        if (!connection_.isOpen() || !error.refusesData())
            throw;
        refused = true;
    }
    if (!refused) {
        for (const Outgoing& row : rows)
            journal_.mark(table.local(), row.change, MirrorJournal::Delivery::sent);
    } else if (rows.size() == 1) {
        journal_.mark(table.local(), rows[0].change, MirrorJournal::Delivery::setAside);
        emit changeSetAside(rows[0].change.id);
    } else {
        // With 8 rows of which the sixth is refused, the batches are 1–8 (refused), 1–4 (sent),
        // 5–8 and 5–6 (refused), 5 (sent), 6 (set aside) and 7–8 (sent). An odd count puts the
        // extra row in the second half, so neither half is empty.
        const qsizetype half = rows.size() / 2;
        co_await send(table, rows.mid(0, half));
        co_await send(table, rows.mid(half));
    }
}

// Prepending the lock first and BEGIN second yields BEGIN, lock, the given statements, notify,
// COMMIT. The lock belongs to the transaction, so it ends with COMMIT or ROLLBACK, and PostgreSQL
// delivers the notification only if the commit succeeds.
QCoro::Task<> StoreMirror::transaction(QList<Statement> statements) {
    statements.prepend(
        {QStringLiteral("SELECT pg_advisory_xact_lock($1::bigint)"), {mirrorLockKey}});
    statements.prepend({QStringLiteral("BEGIN"), {}});
    statements.append({QStringLiteral("SELECT pg_notify($1, '')"), {changeChannel}});
    statements.append({QStringLiteral("COMMIT"), {}});
    std::exception_ptr failure;
    try {
        for (const Statement& statement : statements)
            co_await connection_.query(statement.sql, statement.parameters);
    } catch (const ServiceError&) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (connection_.isOpen()) {
        try {
            co_await connection_.query(QStringLiteral("ROLLBACK"));
        } catch (const ServiceError&) {
            // If the rollback fails, the connection may still be inside the aborted transaction,
            // so it is closed instead of being used again. The caller gets the first error either
            // way.
            connection_.close();
        }
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> StoreMirror::nextWake() {
    wakeUp_ = Deferred<>();
    const Deferred<> woken = wakeUp_;
    co_await woken;
}

// The new Deferred must be in place before the timer starts, since the timeout resolves whichever
// one the member holds.
QCoro::Task<> StoreMirror::retryAfter(std::chrono::milliseconds delay) {
    retryDue_ = Deferred<>();
    const Deferred<> due = retryDue_;
    retryTimer_.start(delay);
    co_await due;
}

void StoreMirror::wake() {
    Deferred<> woken = wakeUp_;
    woken.resolve();
}

// A pending wake is only ever brought forward. Further edits do not extend the 20 ms started by
// the first one, so steady typing cannot hold back a push, while a request with delay 0 replaces a
// pending 20 ms wait.
void StoreMirror::scheduleWake(std::chrono::milliseconds delay) {
    if (!wakeTimer_.isActive() || wakeTimer_.remainingTimeAsDuration() > delay)
        wakeTimer_.start(delay);
}

void StoreMirror::localChange(RecordType type, QUuid id, RecordChange change) {
    const MirrorTable* table = MirrorTable::forType(type);
    if (applyingRemote_ || !table)
        return;
    try {
        bool asDefault = false;
        // Newly inserted settings that hold only defaults are journalled as such, so that they do
        // not override settings chosen on another computer.
        if (type == RecordType::settings && change == RecordChange::inserted) {
            const Record* record = store_.mainContext().fetch(table->local(), byId(id)).value(0);
            asDefault = record && table->hasDefaultValues(*record);
        }
        journal_.recordLocal(table->local(), id, change == RecordChange::deleted, now(), asDefault);
    } catch (const ServiceError&) {
        return;
    }
    pushWanted_ = true;
    scheduleWake(pushDelay);
}

// Records changed while no mirror ran. One the journal has never seen counts as changed at its
// `updatedAt`, the best guess there is, or as the oldest possible change when it holds only
// defaults (a settings row made on first start), so that a copy elsewhere wins over it. Ones
// that vanished are sent as deletions.
void StoreMirror::journalUnknownRecords() {
    ModelContext& context = store_.mainContext();
    for (const MirrorTable& table : MirrorTable::all()) {
        const QSet<QUuid> alive = journal_.knownIds(table.local(), false);
        const QSet<QUuid> deleted = journal_.knownIds(table.local(), true);
        QSet<QUuid> present;
        for (Record* record : context.fetch(table.local(), {})) {
            present.insert(record->id());
            // Only records in neither set are entered, which keeps the instants already
            // journalled. The lower bound of 1 applies to an `updatedAt` at or before the start of
            // 1970.
            if (!alive.contains(record->id()) && !deleted.contains(record->id()))
                journal_.recordLocal(table.local(), record->id(), false,
                                     std::max<qint64>(1, lastUpdate(*record)),
                                     table.hasDefaultValues(*record));
        }
        for (const QUuid& id : alive) {
            if (!present.contains(id))
                journal_.recordLocal(table.local(), id, true, now());
        }
    }
}

// A failed save is not reported to the caller, so the coroutines carry on and a later call tries
// to save again.
void StoreMirror::saveQuietly() {
    try {
        store_.mainContext().save();
    } catch (const ServiceError&) {
    }
}

void StoreMirror::setStatus(Status status) {
    if (status_ == status)
        return;
    status_ = status;
    emit statusChanged();
}

} // namespace ParloCore
