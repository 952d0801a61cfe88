/*
 * Wraps one compiled SQLite statement: values are bound, step() moves from row to row, and the
 * column readers take values from the current row. reset() then makes the statement ready for new
 * values, and run() does that itself. The typed overloads all reduce to text, integer or null.
 */
#include "SqliteStatement.h"

#include "ParloCore/dictation/ServiceError.h"

#include <sqlite3.h>

namespace ParloCore {

SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql)
    : db_(db) {
    const QByteArray utf8 = sql.toUtf8();
    // The persistent flag tells SQLite that the statement will be kept for long. On failure
    // statement_ is null, so nothing is left to finalize.
    check(sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                             &statement_, nullptr));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

void SqliteStatement::bindNull(int index) {
    check(sqlite3_bind_null(statement_, index));
}

// The length is in bytes: "abc" is passed as 6. SQLITE_TRANSIENT makes SQLite copy the text, which
// the UUID overload needs because it passes a temporary.
void SqliteStatement::bind(int index, const QString& value) {
    check(sqlite3_bind_text16(statement_, index, value.utf16(), int(value.size() * 2),
                              SQLITE_TRANSIENT));
}

void SqliteStatement::bind(int index, qint64 value) {
    check(sqlite3_bind_int64(statement_, index, value));
}

void SqliteStatement::bind(int index, const std::optional<QString>& value) {
    if (value)
        bind(index, *value);
    else
        bindNull(index);
}

// UUIDs are kept as lower-case text without braces, dates as milliseconds since the epoch.
void SqliteStatement::bind(int index, const QUuid& value) {
    bind(index, value.toString(QUuid::WithoutBraces));
}

void SqliteStatement::bind(int index, const QDateTime& value) {
    bind(index, value.toMSecsSinceEpoch());
}

void SqliteStatement::bindBool(int index, bool value) {
    bind(index, qint64(value ? 1 : 0));
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    // Lets the statement be stepped again after the failure; its bindings stay.
    sqlite3_reset(statement_);
    throw ServiceError(message);
}

void SqliteStatement::run() {
    while (step()) {
    }
    reset();
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    // SQLite keeps bindings across a reset. Once cleared, a parameter that isn't bound again is
    // null.
    sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const {
    // Fetched before the size, because this call may convert the value to UTF-16. SQLite owns the
    // buffer, so the text is copied out.
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(statement_, column));
    const int bytes = sqlite3_column_bytes16(statement_, column);
    return data ? QString::fromUtf16(data, bytes / 2) : QString();
}

std::optional<QString> SqliteStatement::optionalText(int column) const {
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

QUuid SqliteStatement::uuid(int column) const {
    return QUuid::fromString(text(column));
}

// A null column reads as 0 and gives the epoch; isNull() tells the two apart.
QDateTime SqliteStatement::date(int column) const {
    return QDateTime::fromMSecsSinceEpoch(integer(column), Qt::UTC);
}

bool SqliteStatement::boolean(int column) const {
    return integer(column) != 0;
}

void SqliteStatement::check(int result) const {
    if (result != SQLITE_OK)
        throw ServiceError(QString::fromUtf8(sqlite3_errmsg(db_)));
}

} // namespace ParloCore
