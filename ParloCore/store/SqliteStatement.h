#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace ParloCore {

// One prepared statement. Parameters and columns are numbered as in SQLite: parameters
// from 1, columns from 0. Failures throw ServiceError with SQLite's message.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bindNull(int index);
    void bind(int index, const QString& value);
    void bind(int index, qint64 value);
    void bind(int index, const std::optional<QString>& value);
    void bind(int index, const QUuid& value);
    void bind(int index, const QDateTime& value);
    void bindBool(int index, bool value);

    // True while a row is available; false when the statement is done.
    bool step();
    // Runs the statement to its end and resets it.
    void run();
    void reset();

    bool isNull(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    qint64 integer(int column) const;
    QUuid uuid(int column) const;
    QDateTime date(int column) const;
    bool boolean(int column) const;

private:
    void check(int result) const;

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace ParloCore
