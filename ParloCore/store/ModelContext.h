#pragma once

#include "FetchDescriptor.h"
#include "Record.h"
#include "RecordType.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace ParloCore {

class SqliteConnection;

// The store's main context: every record object lives here, one object per stored row.
// Changes are written to the database inside an open transaction as they are fetched or
// saved, so fetches and counts see unsaved inserts, changes and deletions; `save` commits
// them. Pending changes are saved on their own shortly after they are made, and when the
// application quits. Main thread only.
class ModelContext : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultAutosaveDelay{250};

    explicit ModelContext(SqliteConnection& connection, QObject* parent = nullptr);
    // Saves what is pending; a failure is dropped.
    ~ModelContext() override;

    // Records of T matching `descriptor`. Throws ServiceError when the store fails.
    template <class T> QList<T*> fetch(const FetchDescriptor& descriptor = {}) {
        QList<T*> typed;
        for (Record* record : fetch(T::recordTable(), descriptor))
            typed.append(static_cast<T*>(record));
        return typed;
    }
    QList<Record*> fetch(const RecordTable& table, const FetchDescriptor& descriptor);

    template <class T> qint64 count(const std::optional<Predicate>& predicate = {}) {
        return count(T::recordTable(), predicate);
    }
    qint64 count(const RecordTable& table, const std::optional<Predicate>& predicate);

    // Takes the record (and the records related to it) into this context.
    template <class T> T* insert(std::unique_ptr<T> record) {
        T* raw = record.release();
        insert(static_cast<Record*>(raw));
        return raw;
    }
    void insert(Record* record);

    // Deletes the record and applies the delete rules (a session takes its draft with it).
    // The object is detached and destroyed later by the event loop.
    void remove(Record* record);

    // Deletes every record of T matching `predicate` (all of them without one) with the
    // records that depend on them, without loading them. Returns how many were deleted.
    template <class T> qint64 removeAll(const std::optional<Predicate>& predicate) {
        return removeAll(T::recordTable(), predicate);
    }
    qint64 removeAll(const RecordTable& table, const std::optional<Predicate>& predicate);

    // Commits every pending change. Throws ServiceError; the changes stay pending.
    void save();
    bool hasChanges() const;

    void setAutosaveDelay(std::chrono::milliseconds delay);

    // For the relationship accessors of the records.
    Record* recordWithRowId(const RecordTable& table, qint64 rowId);
    Record* referencingRecord(const RecordTable& table, const QString& column,
                              const Record* target);
    static qint64 rowIdOf(const Record* record) { return record ? record->rowId_ : 0; }

signals:
    // A record of `type` with `id` was inserted, changed or deleted (not yet saved).
    void recordChanged(ParloCore::RecordType type, QUuid id, ParloCore::RecordChange change);
    // Every pending change has been committed.
    void saved();
    // An automatic save failed; the changes stay pending and another save is tried later.
    void autosaveFailed(QString description);

private:
    friend class Record;

    void recordDidChange(Record* record);
    void queueWrite(Record* record);
    void scheduleAutosave();
    void autosave();
    void flush();
    void writeRow(Record* record);
    qint64 deleteWhere(const RecordTable& table, const QString& where,
                       const std::function<void(SqliteStatement&)>& bind);
    qint64 deleteRows(const RecordTable& table, const QString& sql,
                      const std::function<void(SqliteStatement&)>& bind);
    void beginIfNeeded();
    void recoverFromRollback();
    Record* materialize(const RecordTable& table, const SqliteStatement& statement);
    void detach(Record* record);
    void destroyRetired();
    const QString& upsertSql(const RecordTable& table);
    QList<Record*> fetchRows(const RecordTable& table, const QString& sql,
                             const std::optional<Predicate>& predicate,
                             std::optional<qint64> extra);

    struct PendingDelete {
        const RecordTable* table;
        qint64 rowId;
    };

    SqliteConnection& connection_;
    std::array<QHash<qint64, Record*>, recordTypeCount> loaded_;
    std::array<std::vector<Record*>, recordTypeCount> queued_;
    // Written or deleted since the last commit; replayed if SQLite rolls the transaction back.
    std::vector<QPointer<Record>> uncommittedWrites_;
    std::vector<PendingDelete> uncommittedDeletes_;
    std::vector<PendingDelete> deletesToReplay_;
    // Deleted records, destroyed together on the next turn of the event loop so that
    // pointers held during this one stay valid.
    std::vector<Record*> retired_;
    QHash<QString, QString> sqlCache_;
    bool hasChanges_ = false;
    QTimer autosaveTimer_;
    std::chrono::milliseconds autosaveDelay_ = defaultAutosaveDelay;
};

} // namespace ParloCore
