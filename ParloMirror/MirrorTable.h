#pragma once

#include "MirrorChange.h"
#include "ParloCore/store/RecordTable.h"
#include "PgConnection.h"

#include <QJsonObject>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace ParloCore {

class Record;

// A record as a row of the remote database: its last change and its field values in the
// order of `MirrorTable::fields`.
struct RemoteRecord {
    MirrorChange change;
    QVariantList values;
};

// How the records of one synced type are kept in the remote database: a table named by a
// fixed constant, keyed by record id, with the record's fields, the change instant, the device
// that made the change, a deletion mark and a revision that grows with every write. All SQL
// here is program text; every value travels as a bound parameter.
class MirrorTable {
public:
    // Settings, styles and dictionary.
    static const std::vector<MirrorTable>& all();
    static const MirrorTable* forType(RecordType type);

    const RecordTable& local() const { return local_; }
    const QString& remoteName() const { return remoteName_; }
    const std::vector<const RecordColumn*>& fields() const { return fields_; }

    QStringList createStatements() const;
    // Writes the rows of a JSON array ($1) of `encode` objects; a row is replaced only by a
    // later change, or when its own instant lies beyond $2, the latest believable instant.
    QString upsertStatement() const;
    // Rows with a revision above $1, in revision order, at most $2 of them.
    QString selectStatement() const;

    // The row for a change; `record` is null for a deletion.
    QJsonObject encode(const MirrorChange& change, const Record* record) const;
    // Whether every field but the dates holds its declared default (a settings row as
    // created on first use).
    bool hasDefaultValues(const Record& record) const;
    // Whether the remote database can hold the record's values (text can't hold U+0000).
    bool canSend(const Record& record) const;
    // A selected row, or nothing when it fails the checks the program applies to its own
    // records: identity, the rules of local edits for every field, no deletion of the
    // settings row. Dates are clamped to what `now` (milliseconds) makes believable; the
    // change instant is kept as it is (see MirrorChange). A language this program does not
    // know reads as absent: the stored one stays.
    std::optional<RemoteRecord> decode(const PgRow& row, qint64 now) const;
    // The revision of a selected row, 0 if unreadable.
    static qint64 revisionOf(const PgRow& row);
    // Copies a decoded row's values into the record; absent text values leave the field alone.
    void apply(const RemoteRecord& remote, Record& record) const;

private:
    MirrorTable(const RecordTable& local, QString remoteName);

    QString columnList(const QString& prefix = {}) const;
    bool passesChecks(const RemoteRecord& remote) const;
    void keepUnknownLanguage(RemoteRecord& remote) const;

    const RecordTable& local_;
    QString remoteName_;
    std::vector<const RecordColumn*> fields_;
};

} // namespace ParloCore
