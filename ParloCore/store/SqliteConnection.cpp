/*
 * Opens the SQLite handle that Store attaches its files to, and hands out prepared statements
 * cached by their SQL text. A caller gets a reference to the cached statement, so users of the
 * same text share it and must reset it when done. Failures in SQLite come out as ServiceError.
 */
#include "SqliteConnection.h"

#include "ParloCore/dictation/ServiceError.h"

#include <sqlite3.h>

namespace ParloCore {

namespace {
// SQLite passes lengths in bytes, so they are halved to count UTF-16 units: 10 bytes are 5 units.
int compareLocalized(void* collator, int leftBytes, const void* left, int rightBytes,
                     const void* right) {
    const QStringView leftText(static_cast<const char16_t*>(left), leftBytes / 2);
    const QStringView rightText(static_cast<const char16_t*>(right), rightBytes / 2);
    return static_cast<QCollator*>(collator)->compare(leftText, rightText);
}
} // namespace

SqliteConnection::SqliteConnection() {
    const int result = sqlite3_open_v2(":memory:", &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                           SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                       nullptr);
    if (result != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errstr(result));
        // A failed open can still leave a handle, and the destructor doesn't run when the
        // constructor throws.
        sqlite3_close(db_);
        throw ServiceError(message);
    }
    sqlite3_busy_timeout(db_, 2000);
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses while statements are unfinalized, so the cache goes first. The
    // collator is a member and outlives the handle that points to it.
    statements_.clear();
    sqlite3_close(db_);
}

SqliteStatement& SqliteConnection::prepare(const QString& sql) {
    // A failed compile leaves an empty entry, which the next call with this text tries again.
    auto& statement = statements_[sql];
    if (!statement)
        statement = std::make_shared<SqliteStatement>(db_, sql);
    return *statement;
}

void SqliteConnection::execute(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
        sqlite3_free(message);
        throw ServiceError(text);
    }
}

bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

bool SqliteConnection::isReadOnly(const QString& schema) const {
    return sqlite3_db_readonly(db_, schema.toUtf8().constData()) == 1;
}

qint64 SqliteConnection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

QString SqliteConnection::lastError() const {
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

void SqliteConnection::setLocalizedCollator(const QCollator& collator) {
    auto copy = std::make_unique<QCollator>(collator);
    const int result = sqlite3_create_collation_v2(db_, "localized", SQLITE_UTF16_ALIGNED,
                                                   copy.get(), compareLocalized, nullptr);
    if (result != SQLITE_OK)
        throw ServiceError(lastError());
    // Replaced only once SQLite has accepted the new pointer; after a failure the old collator
    // stays alive.
    collator_ = std::move(copy);
}

} // namespace ParloCore
