#pragma once

#include "MirrorChange.h"
#include "ParloCore/store/RecordTable.h"

#include <QList>
#include <QSet>
#include <optional>

namespace ParloCore {

class SqliteConnection;

// What the mirror knows of every mirrored record, kept in the synced store file next to the
// records: the last change of each record (deletions stay as marks) and whether the server has
// confirmed it. The unconfirmed changes are the outbox. Also keeps this device's id and, per
// table, the last remote revision read.
//
// Writes join the store's open transaction, or open one that the main context's next save
// commits, so a local change and its journal entry are committed together.
class MirrorJournal {
public:
    // Where a change stands. One the server refused is set aside until the record changes
    // again (or a new database is followed), so it never holds up the others.
    enum class Delivery : qint64 { unsent = 0, sent = 1, setAside = 2 };

    explicit MirrorJournal(SqliteConnection& connection);

    // Creates the journal's table and this device's id where missing.
    void prepare();
    QUuid deviceId() const { return deviceId_; }

    // A change made here at `now` (milliseconds): later than any change known for the record.
    // A record created with default values (`asDefault`) is older than every real change, so
    // any copy made elsewhere wins over it.
    MirrorChange recordLocal(const RecordTable& table, QUuid id, bool deleted, qint64 now,
                             bool asDefault = false);
    std::optional<MirrorChange> find(const RecordTable& table, QUuid id);
    // A change that arrived from the server; it counts as confirmed.
    void recordRemote(const RecordTable& table, const MirrorChange& change);
    // The oldest unsent changes.
    QList<MirrorChange> unsent(const RecordTable& table, int limit);
    qint64 count(Delivery delivery);
    // Marks `change` sent or set aside, unless the record has changed again since.
    void mark(const RecordTable& table, const MirrorChange& change, Delivery delivery);
    QSet<QUuid> knownIds(const RecordTable& table, bool deleted);

    // Remembers which remote database the journal follows. A different one (a new database, or
    // the tables made afresh) has seen nothing: every change is sent again and read from the
    // first revision.
    void followDatabase(const QString& databaseId);

    qint64 revision(const RecordTable& table);
    void setRevision(const RecordTable& table, qint64 revision);

private:
    void joinTransaction();
    QString metaValue(const QString& key);
    void setMetaValue(const QString& key, const QString& value);
    void write(const RecordTable& table, const MirrorChange& change, Delivery delivery);

    SqliteConnection& connection_;
    QUuid deviceId_;
};

} // namespace ParloCore
