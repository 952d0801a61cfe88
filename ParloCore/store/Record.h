#pragma once

#include "RecordTable.h"

#include <QObject>
#include <QUuid>
#include <memory>

namespace ParloCore {

class ModelContext;
class SqliteStatement;

// Base of the stored records: an observable object with a stable identity. A record that is
// inserted into a ModelContext belongs to it (the context is its QObject parent) and every
// change of a field is reported to it; never delete such a record yourself. Equality is
// identity: one object per stored row.
class Record : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id CONSTANT)

public:
    // A new record of `table` with identity `id` and every field at its default, for copies
    // of rows kept elsewhere (the mirror). Not yet in any context.
    static std::unique_ptr<Record> create(const RecordTable& table, QUuid id);

    QUuid id() const { return id_; }
    virtual const RecordTable& table() const = 0;

    // The context that holds this record; null before insertion and after deletion.
    ModelContext* context() const { return context_; }
    bool isDeleted() const { return deleted_; }

protected:
    explicit Record(QUuid id);

    // Sets a field, notifies observers and the context; nothing happens for an equal value.
    template <class Owner, class T, class V>
    void assign(Owner* self, T& field, V&& value, void (Owner::*changed)()) {
        if (field == value)
            return;
        field = std::forward<V>(value);
        emit(self->*changed)();
        touch();
    }
    // Reports a change of this record's stored row to its context.
    void touch();

    // Binds every column of the table, in order, starting at parameter `first`.
    virtual void writeValues(SqliteStatement& statement, int first) const = 0;
    // Reads every column of the table, in order, starting at column `first`; emits nothing.
    virtual void readValues(const SqliteStatement& statement, int first) = 0;
    // Called when the record enters a context: related records go in with it.
    virtual void didInsert(ModelContext& context);
    // Called when the record leaves its context through deletion.
    virtual void willDelete();

    qint64 rowId() const { return rowId_; }

    QUuid id_;

private:
    friend class ModelContext;

    ModelContext* context_ = nullptr;
    qint64 rowId_ = 0;
    bool queued_ = false;
    bool deleted_ = false;
};

} // namespace ParloCore
