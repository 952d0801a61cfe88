/*
 * Attaches one database file to the store's connection and makes it usable in three stages:
 * attach, check, set up. The checks come before the first statement that writes, and they also
 * find the schema version of an existing store. Set-up then creates the tables and records the
 * configuration and version in one transaction. A failure at any stage ends in fail(), which names
 * the path.
 */
#include "StoreFile.h"

#include "ParloCore/dictation/ServiceError.h"
#include "RecordSql.h"
#include "SqliteConnection.h"

#include <QVersionNumber>

namespace ParloCore {

// Written to every file that is set up, and also the highest version accepted: a stored 1.0.1 is
// refused, while an older one goes on to migrate().
const QString StoreFile::schemaVersion = QStringLiteral("1.0.0");

namespace {
const QString versionKey = QStringLiteral("schemaVersion");
const QString configurationKey = QStringLiteral("configuration");

// Both values go into a single arg() call, so a path that contains "%2" isn't expanded in turn.
[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw ServiceError(QStringLiteral("Can't open the store file “%1”: %2").arg(path, reason));
}

qint64 countOf(SqliteConnection& connection, const QString& sql) {
    SqliteStatement& statement = connection.prepare(sql);
    const qint64 result = statement.step() ? statement.integer(0) : 0;
    // The statement is cached, and left on a row it would keep a read open on the file.
    statement.reset();
    return result;
}

// Gives an empty string for a missing key, which problemWith() then refuses as a wrong
// configuration or an unreadable version. The schema is joined into the text because SQLite can't
// bind names, so it must come from the program.
QString metaValue(SqliteConnection& connection, const QString& schema, const QString& key) {
    SqliteStatement& statement = connection.prepare(QStringLiteral("SELECT value FROM ") + schema +
                                                    QStringLiteral(".meta WHERE key = ?1"));
    statement.bind(1, key);
    const QString value = statement.step() ? statement.text(0) : QString();
    statement.reset();
    return value;
}

// Why the attached file can't be used as this configuration's store, or empty if it can.
// `storedVersion` receives the version of an existing store.
QString problemWith(SqliteConnection& connection, const StoreFile& file,
                    QVersionNumber& storedVersion) {
    const QString& schema = file.schema;
    // Runs first because the later checks rely on what they read from the file. The argument 1
    // stops the scan at the first problem; a sound file gives the single row "ok".
    SqliteStatement& integrity =
        connection.prepare(QStringLiteral("PRAGMA ") + schema + QStringLiteral(".quick_check(1)"));
    const QString verdict = integrity.step() ? integrity.text(0) : QString();
    integrity.reset();
    if (verdict != QStringLiteral("ok"))
        return QStringLiteral("the file is damaged (") + verdict + QStringLiteral(")");
    if (connection.isReadOnly(schema))
        return QStringLiteral("the file is read-only");
    const bool hasMeta =
        countOf(connection,
                QStringLiteral("SELECT count(*) FROM ") + schema +
                    QStringLiteral(".sqlite_master WHERE type = 'table' AND name = 'meta'")) > 0;
    // Without a meta table, only a file with no schema objects at all is accepted: it is new, or
    // its first set-up was rolled back. storedVersion stays null to mark it.
    if (!hasMeta) {
        if (countOf(connection, QStringLiteral("SELECT count(*) FROM ") + schema +
                                    QStringLiteral(".sqlite_master")) > 0)
            return QStringLiteral("it isn't a Parlo store");
        return {};
    }
    const QString storedConfiguration = metaValue(connection, schema, configurationKey);
    // Keeps the two files from being swapped: a file marked "Local" is refused when attached as
    // "Synced".
    if (storedConfiguration != file.configuration) {
        return QStringLiteral("it holds the “%1” store, not the “%2” one")
            .arg(storedConfiguration, file.configuration);
    }
    const QString versionText = metaValue(connection, schema, versionKey);
    storedVersion = QVersionNumber::fromString(versionText);
    if (storedVersion.isNull())
        return QStringLiteral("its schema version “%1” is not understood").arg(versionText);
    // Versions compare number by number, so 1.10.0 counts as newer than 1.9.0.
    if (storedVersion > QVersionNumber::fromString(StoreFile::schemaVersion)) {
        return QStringLiteral("it was written by a newer version of Parlo (schema version %1; "
                              "this version reads up to %2)")
            .arg(versionText, StoreFile::schemaVersion);
    }
    return {};
}

// Steps that bring an older file up to `StoreFile::schemaVersion`, oldest first. 1.0.0 is
// the first version, so there are none yet.
void migrate(SqliteConnection&, const QString&, const QVersionNumber&) {}
} // namespace

// A failure after the first stage leaves the schema attached. In Store's constructor the exception
// destroys the connection, which closes it.
void StoreFile::attach(SqliteConnection& connection, const QString& path) const {
    try {
        SqliteStatement& attachment =
            connection.prepare(QStringLiteral("ATTACH DATABASE ?1 AS ") + schema);
        attachment.bind(1, path);
        attachment.run();
    } catch (const ServiceError& error) {
        fail(path, error.description());
    }

    QVersionNumber storedVersion;
    QString problem;
    try {
        problem = problemWith(connection, *this, storedVersion);
    } catch (const ServiceError& error) {
        // An error thrown while checking, such as for a file that isn't a database, is reported
        // like a failed check.
        problem = error.description();
    }
    if (!problem.isEmpty())
        fail(path, problem);

    try {
        // SQLite can't switch to WAL inside a transaction, so this precedes BEGIN. An in-memory
        // database keeps its own journal mode without an error.
        SqliteStatement& journal = connection.prepare(QStringLiteral("PRAGMA ") + schema +
                                                      QStringLiteral(".journal_mode = WAL"));
        journal.run();
        // Room for a large deletion without spilling pages to the log before the commit.
        connection.execute(QStringLiteral("PRAGMA ") + schema +
                           QStringLiteral(".cache_size = -32768"));
        // Takes the write lock now, waiting up to the connection's busy timeout of 2000 ms, so
        // that a competing writer shows up before any table is created.
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + schema +
                           QStringLiteral(".meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
        for (const RecordTable* table : tables) {
            for (const QString& statement : RecordSql::createStatements(*table))
                connection.execute(statement);
        }
        if (!storedVersion.isNull())
            migrate(connection, schema, storedVersion);
        // Written last and in the same transaction, so a set-up that fails midway never leaves the
        // file marked with the new version. OR REPLACE overwrites the rows of an existing store.
        SqliteStatement& write =
            connection.prepare(QStringLiteral("INSERT OR REPLACE INTO ") + schema +
                               QStringLiteral(".meta (key, value) VALUES (?1, ?2)"));
        write.bind(1, configurationKey);
        write.bind(2, configuration);
        write.run();
        // run() cleared the bindings, so both parameters are bound again.
        write.bind(1, versionKey);
        write.bind(2, schemaVersion);
        write.run();
        connection.execute(QStringLiteral("COMMIT"));
    } catch (const ServiceError& error) {
        try {
            // The error may have come before BEGIN, or SQLite may have rolled back by itself;
            // ROLLBACK would then fail. An error from the rollback is dropped so that the first
            // one is reported.
            if (connection.inTransaction())
                connection.execute(QStringLiteral("ROLLBACK"));
        } catch (const ServiceError&) {
        }
        fail(path, QStringLiteral("it can't be set up: ") + error.description());
    }
}

} // namespace ParloCore
