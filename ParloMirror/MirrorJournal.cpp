/*
 * Keeps one row per table name and record id in synced.mirror_change, and the device id, database
 * id and revisions as text in synced.meta. Local changes are stored as unsent, listed by unsent()
 * and moved on by mark(); remote ones are stored as already sent. Each write first makes sure a
 * transaction is open, and nothing here commits it. prepare() has to run first, since it creates
 * the journal table and loads the device id put on local changes, and synced.meta must exist by
 * then.
 */
#include "MirrorJournal.h"

#include "ParloCore/store/SqliteConnection.h"

namespace ParloCore {

namespace {
const QString deviceKey = QStringLiteral("mirrorDevice");
const QString databaseKey = QStringLiteral("mirrorDatabase");

// followDatabase deletes these keys by their prefix, so the two must change together.
QString revisionKey(const RecordTable& table) {
    return QStringLiteral("mirrorRevision.") + table.name;
}

// Resets a query on every way out, early returns and exceptions included. A SELECT left unreset
// would keep its read open in SQLite.
struct ResetOnExit {
    SqliteStatement& statement;
    ~ResetOnExit() { statement.reset(); }
};

// Expects the columns id, changed_at, device, deleted in that order, as find() and unsent() select
// them.
MirrorChange changeAt(const SqliteStatement& statement) {
    return {statement.uuid(0), statement.integer(1), statement.uuid(2), statement.boolean(3)};
}
} // namespace

MirrorJournal::MirrorJournal(SqliteConnection& connection)
    : connection_(connection) {}

void MirrorJournal::prepare() {
    joinTransaction();
    connection_.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS synced.mirror_change (type TEXT NOT NULL, id TEXT NOT NULL, "
        "changed_at INTEGER NOT NULL, device TEXT NOT NULL, deleted INTEGER NOT NULL, "
        "sent INTEGER NOT NULL, PRIMARY KEY (type, id))"));
    // A missing or malformed id parses to null, and a new one is then stored.
    deviceId_ = QUuid::fromString(metaValue(deviceKey));
    if (deviceId_.isNull()) {
        deviceId_ = QUuid::createUuid();
        setMetaValue(deviceKey, deviceId_.toString(QUuid::WithoutBraces));
    }
}

// The new change must win over the known one even if the clock went back: with a known change at
// 5000 and `now` at 4000, it is dated 5001. A default is dated 0, and if the record already has a
// change, that one is returned and nothing is written.
MirrorChange MirrorJournal::recordLocal(const RecordTable& table, QUuid id, bool deleted,
                                        qint64 now, bool asDefault) {
    const std::optional<MirrorChange> known = find(table, id);
    if (asDefault && known)
        return *known;
    MirrorChange change{id, asDefault ? 0 : now, deviceId_, deleted};
    // An instant beyond belief is passed over (every change wins over it), never stepped
    // past: that would overflow.
    if (known && known->changedAt <= MirrorChange::latestBelievable(now) &&
        known->changedAt >= change.changedAt)
        change.changedAt = known->changedAt + 1;
    // Puts the record back in the outbox, even if its previous change was sent or set aside.
    write(table, change, Delivery::unsent);
    return change;
}

std::optional<MirrorChange> MirrorJournal::find(const RecordTable& table, QUuid id) {
    SqliteStatement& statement = connection_.prepare(
        QStringLiteral("SELECT id, changed_at, device, deleted FROM synced.mirror_change "
                       "WHERE type = ?1 AND id = ?2"));
    ResetOnExit resetOnExit{statement};
    statement.bind(1, table.name);
    statement.bind(2, id);
    if (!statement.step())
        return std::nullopt;
    return changeAt(statement);
}

void MirrorJournal::recordRemote(const RecordTable& table, const MirrorChange& change) {
    write(table, change, Delivery::sent);
}

void MirrorJournal::write(const RecordTable& table, const MirrorChange& change, Delivery delivery) {
    joinTransaction();
    // The primary key is type and id, so this replaces the record's earlier change.
    SqliteStatement& statement = connection_.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO synced.mirror_change (type, id, changed_at, device, deleted, sent) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    statement.bind(1, table.name);
    statement.bind(2, change.id);
    statement.bind(3, change.changedAt);
    statement.bind(4, change.device);
    statement.bindBool(5, change.deleted);
    // The column holds the enum's number, and unsent() asks for a literal 0, so these values must
    // stay as they are stored.
    statement.bind(6, qint64(delivery));
    statement.run();
}

QList<MirrorChange> MirrorJournal::unsent(const RecordTable& table, int limit) {
    SqliteStatement& statement = connection_.prepare(
        QStringLiteral("SELECT id, changed_at, device, deleted FROM synced.mirror_change "
                       "WHERE type = ?1 AND sent = 0 ORDER BY changed_at LIMIT ?2"));
    ResetOnExit resetOnExit{statement};
    statement.bind(1, table.name);
    statement.bind(2, qint64(limit));
    QList<MirrorChange> changes;
    while (statement.step())
        changes.append(changeAt(statement));
    return changes;
}

qint64 MirrorJournal::count(Delivery delivery) {
    SqliteStatement& statement = connection_.prepare(
        QStringLiteral("SELECT count(*) FROM synced.mirror_change WHERE sent = ?1"));
    ResetOnExit resetOnExit{statement};
    statement.bind(1, qint64(delivery));
    return statement.step() ? statement.integer(0) : 0;
}

// Matching the instant and device ties the mark to one exact change. If the change at 5000 was
// sent and the record was edited at 5001 meanwhile, no row matches and the newer change stays
// unsent.
void MirrorJournal::mark(const RecordTable& table, const MirrorChange& change, Delivery delivery) {
    joinTransaction();
    SqliteStatement& statement = connection_.prepare(
        QStringLiteral("UPDATE synced.mirror_change SET sent = ?5 WHERE type = ?1 AND id = ?2 "
                       "AND changed_at = ?3 AND device = ?4"));
    statement.bind(1, table.name);
    statement.bind(2, change.id);
    statement.bind(3, change.changedAt);
    statement.bind(4, change.device);
    statement.bind(5, qint64(delivery));
    statement.run();
}

QSet<QUuid> MirrorJournal::knownIds(const RecordTable& table, bool deleted) {
    SqliteStatement& statement = connection_.prepare(
        QStringLiteral("SELECT id FROM synced.mirror_change WHERE type = ?1 AND deleted = ?2"));
    ResetOnExit resetOnExit{statement};
    statement.bind(1, table.name);
    statement.bindBool(2, deleted);
    QSet<QUuid> ids;
    while (statement.step())
        ids.insert(statement.uuid(0));
    return ids;
}

// Clears the set-aside state along with the sent one. The new id is stored in the same transaction
// as the resets, so one can't be committed without the other. A journal that has followed no
// database yet takes this path too.
void MirrorJournal::followDatabase(const QString& databaseId) {
    if (metaValue(databaseKey) == databaseId)
        return;
    joinTransaction();
    connection_.execute(QStringLiteral("UPDATE synced.mirror_change SET sent = 0"));
    connection_.execute(
        QStringLiteral("DELETE FROM synced.meta WHERE key LIKE 'mirrorRevision.%'"));
    setMetaValue(databaseKey, databaseId);
}

// A table without a stored revision gives 0, so reading starts from the beginning.
qint64 MirrorJournal::revision(const RecordTable& table) {
    return metaValue(revisionKey(table)).toLongLong();
}

void MirrorJournal::setRevision(const RecordTable& table, qint64 revision) {
    setMetaValue(revisionKey(table), QString::number(revision));
}

// SQLite does not nest BEGIN, so an open transaction is reused. IMMEDIATE takes the write lock
// here instead of at the first write.
void MirrorJournal::joinTransaction() {
    if (!connection_.inTransaction())
        connection_.execute(QStringLiteral("BEGIN IMMEDIATE"));
}

// A missing key gives a null string, which compares equal to an empty stored value.
QString MirrorJournal::metaValue(const QString& key) {
    SqliteStatement& statement =
        connection_.prepare(QStringLiteral("SELECT value FROM synced.meta WHERE key = ?1"));
    ResetOnExit resetOnExit{statement};
    statement.bind(1, key);
    return statement.step() ? statement.text(0) : QString();
}

void MirrorJournal::setMetaValue(const QString& key, const QString& value) {
    joinTransaction();
    SqliteStatement& statement = connection_.prepare(
        QStringLiteral("INSERT OR REPLACE INTO synced.meta (key, value) VALUES (?1, ?2)"));
    statement.bind(1, key);
    statement.bind(2, value);
    statement.run();
}

} // namespace ParloCore
