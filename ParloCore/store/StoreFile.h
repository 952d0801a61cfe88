#pragma once

#include "RecordTable.h"

#include <QString>
#include <vector>

namespace ParloCore {

class SqliteConnection;

// One configuration of the store ("Synced" or "Local") in its own database file, attached to
// the store's connection under `schema`.
struct StoreFile {
    QString configuration;
    QString schema;
    std::vector<const RecordTable*> tables;

    // Attaches the file at `path` (or ":memory:"), checks that it is a store of this
    // configuration with a schema version this program reads, and creates what is missing.
    // A file that fails a check is left exactly as it was; the ServiceError names the file
    // and the reason.
    void attach(SqliteConnection& connection, const QString& path) const;

    static const QString schemaVersion;
};

} // namespace ParloCore
