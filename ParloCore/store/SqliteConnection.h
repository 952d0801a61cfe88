#pragma once

#include "SqliteStatement.h"

#include <QCollator>
#include <QHash>
#include <QString>
#include <memory>

struct sqlite3;

namespace ParloCore {

// One SQLite connection with a cache of prepared statements. Its main database is a
// private in-memory one; the store's files are attached under schema names.
// Every statement runs on the thread that made the connection.
class SqliteConnection {
public:
    SqliteConnection();
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Statements are kept for the life of the connection; `sql` must be program text only.
    SqliteStatement& prepare(const QString& sql);
    void execute(const QString& sql);

    bool inTransaction() const;
    bool isReadOnly(const QString& schema) const;
    qint64 lastInsertRowId() const;
    QString lastError() const;

    // Registers the collation "localized": the user's localized standard order.
    void setLocalizedCollator(const QCollator& collator);

private:
    sqlite3* db_ = nullptr;
    QHash<QString, std::shared_ptr<SqliteStatement>> statements_;
    std::unique_ptr<QCollator> collator_;
};

} // namespace ParloCore
