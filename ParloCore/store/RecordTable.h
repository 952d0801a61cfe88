#pragma once

#include "RecordType.h"

#include <QMetaObject>
#include <QString>
#include <vector>

namespace ParloCore {

class Record;

enum class ColumnKind { text, optionalText, uuid, date, boolean, integer, sessionReference };

struct RecordColumn {
    QString name; // the record's field name, also its SQL column and live-query role
    ColumnKind kind;
    QString sqlDefault; // program text only; empty means "now" for a date, "new" for a UUID
};

// How one record type is kept: its SQL table in one of the store's files. Columns are listed
// in the order in which Record::writeValues binds them and Record::readValues reads them.
struct RecordTable {
    RecordType type;
    QString name;
    QString schema; // "synced" or "local"
    std::vector<RecordColumn> columns;
    std::vector<QString> indexedColumns;
    Record* (*create)();
    const QMetaObject* metaObject;
    // Rows of another table that are deleted with a row of this one, and the column of theirs
    // that refers to this one.
    const RecordTable* (*cascadeTable)() = nullptr;
    QString cascadeColumn = {};

    bool hasColumn(const QString& column) const {
        for (const auto& each : columns) {
            if (each.name == column)
                return true;
        }
        return false;
    }
    QString qualifiedName() const { return schema + u'.' + name; }
};

} // namespace ParloCore
