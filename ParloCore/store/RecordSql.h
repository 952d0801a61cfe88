#pragma once

#include "FetchDescriptor.h"
#include "RecordTable.h"

#include <QStringList>

namespace ParloCore {

class SqliteStatement;

// The SQL text for one record table. Only program text goes into it: field names are checked
// against the table's columns and every value is a bound parameter.
class RecordSql {
public:
    static QStringList createStatements(const RecordTable& table);
    // Insert-or-update by row id: parameter 1 is the row id (null for a new row), then the
    // columns in order.
    static QString upsert(const RecordTable& table);
    // Selects the row id, then the columns in order; `clauses` are appended as they are.
    static QString select(const RecordTable& table, const QString& clauses = {});
    // " WHERE …" with the predicate's value as parameter `parameter`, or empty.
    static QString where(const RecordTable& table, const std::optional<Predicate>& predicate,
                         int parameter = 1);
    static void bindPredicate(SqliteStatement& statement, const std::optional<Predicate>& predicate,
                              int parameter = 1);
    // " ORDER BY …" ending with the row id, so equal keys keep insertion order.
    static QString orderBy(const RecordTable& table, const std::vector<SortDescriptor>& sortBy);
    static QString quoted(const QString& name);

private:
    static const RecordColumn& column(const RecordTable& table, const QString& field);
};

} // namespace ParloCore
