#pragma once

#include "ModelContext.h"

#include <QString>
#include <memory>

namespace ParloCore {

class SqliteConnection;

// The store container: the "Synced" configuration (settings, styles, dictionary) and the
// "Local" one (history) in two SQLite files, attached to one connection so that one save
// commits both, and the main context over them. Lives until the process ends.
class Store {
public:
    static const QString syncedFileName;
    static const QString localFileName;

    // Opens (or creates) both files in `directory`. Throws ServiceError naming the file
    // and the reason; a file that can't be used is never changed.
    static std::unique_ptr<Store> open(const QString& directory);
    // Both configurations in memory; nothing is written to disk.
    static std::unique_ptr<Store> openInMemory();
    // $XDG_DATA_HOME/parlo, or ~/.local/share/parlo.
    static QString defaultDirectory();

    ~Store();

    ModelContext& mainContext() { return *context_; }
    // For components that keep tables of their own in the store's files, written in the main
    // context's transactions (the mirror's journal).
    SqliteConnection& connection() { return *connection_; }

private:
    Store(const QString& syncedPath, const QString& localPath);

    std::unique_ptr<SqliteConnection> connection_;
    std::unique_ptr<ModelContext> context_;
};

// What the application's start-up opens.
using ModelContainer = Store;

} // namespace ParloCore
