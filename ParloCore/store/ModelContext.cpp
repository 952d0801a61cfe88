/*
 * Maps record objects to SQLite rows and delays their writing. A change only queues its record;
 * fetches, counts, deletions and saves first run `flush`, which writes the queue inside a
 * transaction, and `save` commits it. `loaded_` finds the object of a row, `queued_` holds what is
 * still to be written, and the uncommitted lists hold what must be repeated if SQLite drops the
 * transaction. Deletions run as SQL, then detach the loaded objects, which the event loop destroys
 * later.
 */
#include "ModelContext.h"

#include "ParloCore/dictation/ServiceError.h"
#include "RecordSql.h"
#include "SqliteConnection.h"

#include <QCoreApplication>

namespace ParloCore {

namespace {
constexpr std::chrono::milliseconds autosaveRetryDelay{5000};

// The enum value is the index into `loaded_` and `queued_`, so it must stay below
// `recordTypeCount`. It also sets the order in which `flush` writes the types.
int slot(const RecordTable& table) {
    return int(table.type);
}

// Resets a statement however the reading of its rows ends.
struct ResetOnExit {
    SqliteStatement& statement;
    ~ResetOnExit() { statement.reset(); }
};
} // namespace

ModelContext::ModelContext(SqliteConnection& connection, QObject* parent)
    : QObject(parent)
    , connection_(connection) {
    autosaveTimer_.setSingleShot(true);
    connect(&autosaveTimer_, &QTimer::timeout, this, &ModelContext::autosave);
    if (auto* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            // An exception must not leave a slot and pass through Qt's event loop.
            try {
                save();
            } catch (const ServiceError&) {
            }
        });
    }
}

ModelContext::~ModelContext() {
    // Destructors are noexcept by default, so an error that got out here would end the program.
    try {
        if (hasChanges_)
            save();
    } catch (const ServiceError&) {
    }
}

QList<Record*> ModelContext::fetch(const RecordTable& table, const FetchDescriptor& descriptor) {
    QString clauses = RecordSql::where(table, descriptor.predicate) +
                      RecordSql::orderBy(table, descriptor.sortBy);
    // The limit takes the placeholder after the predicate's: ?2 with a predicate, ?1 without one.
    // `fetchRows` binds `extra` by the same rule, so the two must change together.
    if (descriptor.limit)
        clauses += QStringLiteral(" LIMIT ?") + QString::number(descriptor.predicate ? 2 : 1);
    const std::optional<qint64> limit =
        descriptor.limit ? std::optional<qint64>(*descriptor.limit) : std::nullopt;
    return fetchRows(table, RecordSql::select(table, clauses), descriptor.predicate, limit);
}

QList<Record*> ModelContext::fetchRows(const RecordTable& table, const QString& sql,
                                       const std::optional<Predicate>& predicate,
                                       std::optional<qint64> extra) {
    flush();
    SqliteStatement& statement = connection_.prepare(sql);
    ResetOnExit resetOnExit{statement};
    RecordSql::bindPredicate(statement, predicate);
    if (extra)
        statement.bind(predicate ? 2 : 1, *extra);
    QList<Record*> records;
    while (statement.step())
        records.append(materialize(table, statement));
    return records;
}

qint64 ModelContext::count(const RecordTable& table, const std::optional<Predicate>& predicate) {
    flush();
    SqliteStatement& statement =
        connection_.prepare(QStringLiteral("SELECT count(*) FROM ") + table.schema + u'.' +
                            RecordSql::quoted(table.name) + RecordSql::where(table, predicate));
    ResetOnExit resetOnExit{statement};
    RecordSql::bindPredicate(statement, predicate);
    return statement.step() ? statement.integer(0) : 0;
}

void ModelContext::insert(Record* record) {
    // Besides making a repeated insertion harmless, this ends the recursion if related records
    // insert each other from `didInsert`, because `context_` is set before that call.
    if (record->context_ == this)
        return;
    if (record->context_ || record->deleted_)
        throw std::logic_error("a record can enter one context once");
    record->context_ = this;
    record->setParent(this);
    queueWrite(record);
    hasChanges_ = true;
    scheduleAutosave();
    emit recordChanged(record->table().type, record->id(), RecordChange::inserted);
    record->didInsert(*this);
}

void ModelContext::remove(Record* record) {
    if (record->context_ != this)
        return;
    // Gives a newly inserted record its row id; with 0 the deletion below would match no row.
    flush();
    const qint64 rowId = record->rowId_;
    deleteWhere(record->table(), QStringLiteral(" WHERE pk = ?1"),
                [rowId](SqliteStatement& statement) { statement.bind(1, rowId); });
}

qint64 ModelContext::removeAll(const RecordTable& table,
                               const std::optional<Predicate>& predicate) {
    // The database evaluates the predicate, so changes still queued must reach the rows first.
    flush();
    return deleteWhere(table, RecordSql::where(table, predicate), [&](SqliteStatement& statement) {
        RecordSql::bindPredicate(statement, predicate);
    });
}

qint64 ModelContext::deleteWhere(const RecordTable& table, const QString& where,
                                 const std::function<void(SqliteStatement&)>& bind) {
    beginIfNeeded();
    // Dependents go first because the subselect finds them through their owners, which must still
    // exist. `bind` runs once for each statement, so it must be repeatable. The returned count
    // leaves the dependents out.
    if (table.cascadeTable) {
        const RecordTable& dependent = *table.cascadeTable();
        deleteRows(dependent,
                   QStringLiteral("DELETE FROM ") + dependent.schema + u'.' +
                       RecordSql::quoted(dependent.name) + QStringLiteral(" WHERE ") +
                       RecordSql::quoted(table.cascadeColumn) +
                       QStringLiteral(" IN (SELECT pk FROM ") + table.schema + u'.' +
                       RecordSql::quoted(table.name) + where + QStringLiteral(") RETURNING pk, id"),
                   bind);
    }
    return deleteRows(table,
                      QStringLiteral("DELETE FROM ") + table.schema + u'.' +
                          RecordSql::quoted(table.name) + where +
                          QStringLiteral(" RETURNING pk, id"),
                      bind);
}

qint64 ModelContext::deleteRows(const RecordTable& table, const QString& sql,
                                const std::function<void(SqliteStatement&)>& bind) {
    SqliteStatement& statement = connection_.prepare(sql);
    // The rows are collected and the statement is reset before any signal is emitted, since a slot
    // may query the context again.
    std::vector<std::pair<qint64, QUuid>> deleted;
    {
        ResetOnExit resetOnExit{statement};
        bind(statement);
        while (statement.step())
            deleted.emplace_back(statement.integer(0), statement.uuid(1));
    }
    for (const auto& [rowId, id] : deleted) {
        uncommittedDeletes_.push_back({&table, rowId});
        // `detach` marks the change and emits the signal for a loaded object; for a row without
        // one, both happen here with the id that RETURNING gave.
        if (Record* loaded = loaded_[slot(table)].value(rowId)) {
            detach(loaded);
        } else {
            hasChanges_ = true;
            emit recordChanged(table.type, id, RecordChange::deleted);
        }
    }
    scheduleAutosave();
    return qint64(deleted.size());
}

void ModelContext::detach(Record* record) {
    // Called while the record still has its context and its place in `loaded_`.
    record->willDelete();
    const int type = slot(record->table());
    loaded_[type].remove(record->rowId_);
    // A record left in the queue would be written again by the next `flush`, after its row was
    // deleted.
    if (record->queued_) {
        auto& queue = queued_[type];
        queue.erase(std::remove(queue.begin(), queue.end(), record), queue.end());
        record->queued_ = false;
    }
    record->context_ = nullptr;
    record->deleted_ = true;
    hasChanges_ = true;
    scheduleAutosave();
    emit recordChanged(record->table().type, record->id(), RecordChange::deleted);
    // Only the first record of a batch posts the call, which then destroys all that have gathered.
    if (retired_.empty())
        QMetaObject::invokeMethod(this, &ModelContext::destroyRetired, Qt::QueuedConnection);
    retired_.push_back(record);
}

void ModelContext::destroyRetired() {
    // The list is emptied before the deletions, so a record retired during them starts a new batch
    // with its own call.
    const std::vector<Record*> retired = std::move(retired_);
    retired_.clear();
    for (Record* record : retired)
        delete record;
}

const QString& ModelContext::upsertSql(const RecordTable& table) {
    QString& sql = sqlCache_[QStringLiteral("upsert ") + table.name];
    if (sql.isEmpty())
        sql = RecordSql::upsert(table);
    return sql;
}

void ModelContext::save() {
    flush();
    // With nothing written there is no transaction to commit, yet `saved` is still emitted. If the
    // commit throws, the lists and `hasChanges_` stay as they are, so a later save can try again.
    if (connection_.inTransaction())
        connection_.execute(QStringLiteral("COMMIT"));
    uncommittedWrites_.clear();
    uncommittedDeletes_.clear();
    hasChanges_ = false;
    autosaveTimer_.stop();
    emit saved();
}

bool ModelContext::hasChanges() const {
    return hasChanges_;
}

void ModelContext::setAutosaveDelay(std::chrono::milliseconds delay) {
    autosaveDelay_ = delay;
}

Record* ModelContext::recordWithRowId(const RecordTable& table, qint64 rowId) {
    if (Record* loaded = loaded_[slot(table)].value(rowId))
        return loaded;
    // The row id travels as `extra`, which is bound to ?1 because there is no predicate.
    const QList<Record*> rows =
        fetchRows(table, RecordSql::select(table, QStringLiteral(" WHERE pk = ?1")), {}, rowId);
    return rows.value(0);
}

Record* ModelContext::referencingRecord(const RecordTable& table, const QString& column,
                                        const Record* target) {
    // A target that is not in this context or has no row id yet gives null without a query. If
    // several rows refer to the target, the one with the lowest pk is returned.
    if (!target || target->context_ != this || target->rowId_ == 0)
        return nullptr;
    const QList<Record*> rows =
        fetchRows(table,
                  RecordSql::select(table, QStringLiteral(" WHERE ") + RecordSql::quoted(column) +
                                               QStringLiteral(" = ?1 ORDER BY pk LIMIT 1")),
                  {}, target->rowId_);
    return rows.value(0);
}

void ModelContext::recordDidChange(Record* record) {
    queueWrite(record);
    hasChanges_ = true;
    scheduleAutosave();
    emit recordChanged(record->table().type, record->id(), RecordChange::updated);
}

void ModelContext::queueWrite(Record* record) {
    // The flag keeps a record in its queue at most once, so several changes before a flush cost
    // one write with the latest values.
    if (record->queued_)
        return;
    record->queued_ = true;
    queued_[slot(record->table())].push_back(record);
}

void ModelContext::scheduleAutosave() {
    // A running timer is not restarted: with the default delay, changes made every 100 ms are
    // still saved about 250 ms after the first instead of being put off each time.
    if (!autosaveTimer_.isActive())
        autosaveTimer_.start(autosaveDelay_);
}

void ModelContext::autosave() {
    try {
        save();
    } catch (const ServiceError& error) {
        // Replaces the normal delay with the longer one; changes made meanwhile don't bring the
        // retry forward.
        autosaveTimer_.start(autosaveRetryDelay);
        emit autosaveFailed(error.description());
    }
}

// Writes every queued record, sessions before the drafts that refer to them. On failure the
// records not yet written stay queued.
void ModelContext::flush() {
    // Must run before anything opens a new transaction, since the missing transaction is the sign
    // of a rollback.
    recoverFromRollback();
    for (auto& queue : queued_) {
        // Counts the records done in this queue. If the second of three fails, `written` is 1: the
        // first leaves the queue, the other two stay in it with `queued_` still set.
        std::size_t written = 0;
        try {
            for (; written < queue.size(); ++written) {
                writeRow(queue[written]);
                queue[written]->queued_ = false;
            }
        } catch (...) {
            queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(written));
            throw;
        }
        queue.clear();
    }
    while (!deletesToReplay_.empty()) {
        // Removed from the list only after the deletion succeeds, so a failure leaves it for the
        // next flush. `deleteRows` enters it among the uncommitted deletions again.
        const PendingDelete pending = deletesToReplay_.back();
        const qint64 rowId = pending.rowId;
        deleteWhere(*pending.table, QStringLiteral(" WHERE pk = ?1"),
                    [rowId](SqliteStatement& statement) { statement.bind(1, rowId); });
        deletesToReplay_.pop_back();
    }
}

void ModelContext::writeRow(Record* record) {
    beginIfNeeded();
    const RecordTable& table = record->table();
    SqliteStatement& statement = connection_.prepare(upsertSql(table));
    ResetOnExit resetOnExit{statement};
    // A row id of 0 means that the record has no row yet; null lets SQLite choose the key, which
    // is read back below. A record written again after a rollback binds the id it already had, so
    // references to it still hold.
    if (record->rowId_ != 0)
        statement.bind(1, record->rowId_);
    else
        statement.bindNull(1);
    record->writeValues(statement, 2);
    while (statement.step()) {
    }
    if (record->rowId_ == 0) {
        record->rowId_ = connection_.lastInsertRowId();
        // Registers the object so that the next fetch returns it instead of creating a second one
        // for the row.
        loaded_[slot(table)].insert(record->rowId_, record);
    }
    uncommittedWrites_.emplace_back(record);
}

void ModelContext::beginIfNeeded() {
    // IMMEDIATE takes the write lock at the start, so a competing writer is met here and not
    // halfway through the changes.
    if (!connection_.inTransaction())
        connection_.execute(QStringLiteral("BEGIN IMMEDIATE"));
}

// SQLite rolls a transaction back by itself after some failures (a full disk, an I/O error).
// Everything written since the last commit is then written again from the objects.
void ModelContext::recoverFromRollback() {
    // No open transaction while uncommitted work is listed means that the work was lost; after a
    // commit both lists are empty.
    if (connection_.inTransaction() || (uncommittedWrites_.empty() && uncommittedDeletes_.empty()))
        return;
    for (const QPointer<Record>& record : uncommittedWrites_) {
        // The record may have been destroyed or detached since it was written.
        if (record && record->context_ == this)
            queueWrite(record);
    }
    deletesToReplay_.insert(deletesToReplay_.end(), uncommittedDeletes_.begin(),
                            uncommittedDeletes_.end());
    uncommittedWrites_.clear();
    uncommittedDeletes_.clear();
}

Record* ModelContext::materialize(const RecordTable& table, const SqliteStatement& statement) {
    const qint64 rowId = statement.integer(0);
    // The loaded object is returned without reading the row's values: `fetchRows` has just
    // flushed, so pending changes are already in the row.
    if (Record* loaded = loaded_[slot(table)].value(rowId))
        return loaded;
    Record* record = table.create();
    // Column 0 is the pk, so the record's own values start at 1.
    record->readValues(statement, 1);
    record->context_ = this;
    record->rowId_ = rowId;
    record->setParent(this);
    loaded_[slot(table)].insert(rowId, record);
    return record;
}

} // namespace ParloCore
