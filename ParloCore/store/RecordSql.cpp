/*
 * Builds the SQL that creates, fills and queries the table a RecordTable describes. The table
 * definition, the upsert and the select follow the same column list with pk in front, so positions
 * agree with the order in which records bind and read. A query is pieced together from select(),
 * where() and orderBy(); bindPredicate() then supplies the value that where() left as a numbered
 * parameter.
 */
#include "RecordSql.h"

#include "SqliteStatement.h"

#include <stdexcept>

namespace ParloCore {

namespace {
// Days since the Unix epoch (Julian day 2440587.5) times the milliseconds in a day: one day after
// the epoch gives 86400000. SQLite requires the outer parentheses around an expression used as a
// default.
const QString nowMilliseconds =
    QStringLiteral("(CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER))");
// Gives text in 8-4-4-4-12 form: substr drops the first of four random hex digits so that the
// fixed version digit 4 fits into the third group.
const QString newUuid = QStringLiteral(
    "(lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || "
    "substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(6))))");

QString columnDefinition(const RecordTable& table, const RecordColumn& column) {
    const QString name = RecordSql::quoted(column.name);
    switch (column.kind) {
    case ColumnKind::text:
        // The default is pasted in as it is, so an empty one would leave DEFAULT without a value;
        // only uuid and date columns can omit it.
        return name + QStringLiteral(" TEXT NOT NULL DEFAULT ") + column.sqlDefault;
    case ColumnKind::optionalText:
        return name + QStringLiteral(" TEXT DEFAULT ") + column.sqlDefault;
    case ColumnKind::uuid:
        return name + QStringLiteral(" TEXT NOT NULL DEFAULT ") +
               (column.sqlDefault.isEmpty() ? newUuid : column.sqlDefault);
    case ColumnKind::date:
        return name + QStringLiteral(" INTEGER NOT NULL DEFAULT ") + nowMilliseconds;
    case ColumnKind::boolean:
    case ColumnKind::integer:
        return name + QStringLiteral(" INTEGER NOT NULL DEFAULT ") + column.sqlDefault;
    // The parent has no schema prefix because SQLite looks it up in the child's own database. The
    // cascade runs only while foreign key enforcement is on.
    case ColumnKind::sessionReference:
        Q_UNUSED(table);
        return name + QStringLiteral(" INTEGER DEFAULT NULL REFERENCES ") +
               RecordSql::quoted(QStringLiteral("DictationSessionRecord")) +
               QStringLiteral("(pk) ON DELETE CASCADE");
    }
    return name;
}
} // namespace

QString RecordSql::quoted(const QString& name) {
    return u'"' + name + u'"';
}

QStringList RecordSql::createStatements(const RecordTable& table) {
    QStringList columns{QStringLiteral("pk INTEGER PRIMARY KEY")};
    for (const auto& each : table.columns)
        columns.append(columnDefinition(table, each));
    QStringList statements{QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table.schema + u'.' +
                           quoted(table.name) + QStringLiteral(" (") +
                           columns.join(QStringLiteral(", ")) + u')'};
    // The schema belongs on the index name, not after ON: SQLite takes the table from the index's
    // own database.
    for (const auto& field : table.indexedColumns) {
        statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + table.schema + u'.' +
                          quoted(table.name + u'_' + field) + QStringLiteral(" ON ") +
                          quoted(table.name) + QStringLiteral(" (") + quoted(field) + u')');
    }
    return statements;
}

// A null ?1 cannot conflict, so SQLite inserts the row and assigns its id; for an existing pk all
// listed columns are overwritten.
QString RecordSql::upsert(const RecordTable& table) {
    QStringList names{QStringLiteral("pk")};
    QStringList parameters{QStringLiteral("?1")};
    QStringList updates;
    for (const auto& each : table.columns) {
        names.append(quoted(each.name));
        // The list already holds ?1, so the first column gets ?2; the seven columns of
        // RewritePreset end at ?8.
        parameters.append(u'?' + QString::number(parameters.size() + 1));
        updates.append(quoted(each.name) + QStringLiteral(" = excluded.") + quoted(each.name));
    }
    return QStringLiteral("INSERT INTO ") + table.schema + u'.' + quoted(table.name) +
           QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           parameters.join(QStringLiteral(", ")) +
           QStringLiteral(") ON CONFLICT (pk) DO UPDATE SET ") + updates.join(QStringLiteral(", "));
}

// Clauses follow the table name directly and so must start with a space, as those from where() and
// orderBy() do.
QString RecordSql::select(const RecordTable& table, const QString& clauses) {
    QStringList names{QStringLiteral("pk")};
    for (const auto& each : table.columns)
        names.append(quoted(each.name));
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           table.schema + u'.' + quoted(table.name) + clauses;
}

QString RecordSql::where(const RecordTable& table, const std::optional<Predicate>& predicate,
                         int parameter) {
    if (!predicate)
        return {};
    const RecordColumn& target = column(table, predicate->field);
    // The held type must suit the column kind, so a QDateTime passes only for a date column.
    // SQLite would not report a mismatch; it would just compare unlike values.
    const bool fits = std::visit(
        [&](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, QString>)
                return target.kind == ColumnKind::text || target.kind == ColumnKind::optionalText;
            else if constexpr (std::is_same_v<Value, QUuid>)
                return target.kind == ColumnKind::uuid;
            else
                return target.kind == ColumnKind::date;
        },
        predicate->value);
    if (!fits)
        throw std::invalid_argument("predicate value does not fit the field");
    const QString comparison = predicate->comparison == Predicate::Comparison::equal
                                   ? QStringLiteral(" = ")
                                   : QStringLiteral(" < ");
    return QStringLiteral(" WHERE ") + quoted(target.name) + comparison + u'?' +
           QString::number(parameter);
}

// The number must be the one given to where(); the visit picks the bind overload for the type
// held.
void RecordSql::bindPredicate(SqliteStatement& statement, const std::optional<Predicate>& predicate,
                              int parameter) {
    if (predicate)
        std::visit([&](const auto& value) { statement.bind(parameter, value); }, predicate->value);
}

QString RecordSql::orderBy(const RecordTable& table, const std::vector<SortDescriptor>& sortBy) {
    QStringList keys;
    for (const auto& each : sortBy) {
        const RecordColumn& target = column(table, each.field);
        QString key = quoted(target.name);
        // A collation named localized must be registered on the connection, or SQLite rejects the
        // statement.
        if (each.order == SortDescriptor::Order::localizedStandard)
            key += QStringLiteral(" COLLATE localized");
        key += each.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        keys.append(key);
    }
    keys.append(QStringLiteral("pk ASC"));
    return QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
}

// Matches case-sensitively and throws for an unknown name, pk included. The reference points into
// the table and lives no longer than it.
const RecordColumn& RecordSql::column(const RecordTable& table, const QString& field) {
    for (const auto& each : table.columns) {
        if (each.name == field)
            return each;
    }
    throw std::invalid_argument("no such field: " + field.toStdString());
}

} // namespace ParloCore
