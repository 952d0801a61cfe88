/*
 * Gives mirror tests a real PostgreSQL server and any number of simulated computers that share one
 * database. SetUp creates the database and points the service "parlo" at it, so a Computer's
 * mirror is to be started after that. Tests then edit a computer's store or write SQL through
 * remote(), and spin the event loop until the stores agree.
 */
#pragma once

#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/Store.h"
#include "ParloMirror/StoreMirror.h"
#include "store/StoreTesting.h"
#include "support/PostgresServer.h"

#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace ParloCore::Testing {

// One computer: its own store and, once started, its mirror.
struct Computer {
    // Declared before the mirror, which is built on a reference to this store: members are
    // destroyed in reverse order, so the mirror goes first.
    std::unique_ptr<Store> store = Store::openInMemory();
    std::unique_ptr<StoreMirror> mirror;

    ModelContext& context() { return store->mainContext(); }

    bool startMirror() {
        mirror = std::make_unique<StoreMirror>(*store);
        // Short delays let a failed send be retried within the waits of a test.
        mirror->setRetryDelays(std::chrono::milliseconds(50), std::chrono::milliseconds(400));
        return mirror->start();
    }

    QStringList terms() {
        QStringList result;
        for (DictionaryEntry* entry : context().fetch<DictionaryEntry>())
            result.append(entry->term());
        std::sort(result.begin(), result.end());
        return result;
    }

    DictionaryEntry* entry(const QString& term) {
        const QList<DictionaryEntry*> found = context().fetch<DictionaryEntry>(
            {Predicate::equals(QStringLiteral("term"), term), {}, 1});
        // value(0) gives nullptr for an empty list, so callers can poll for a term that hasn't
        // arrived.
        return found.value(0);
    }

    Settings& settings() { return *fetchOrCreateSettings(context()); }

    // Needs startMirror to have been called, as it reads the mirror without a check.
    bool settled() {
        return mirror->status() == StoreMirror::Status::connected &&
               mirror->pendingChangeCount() == 0;
    }
};

// One PostgreSQL server for the whole test binary; every test gets a database of its own,
// named by the service "parlo".
class MirrorTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new PostgresServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        server().start();
        database_ = QStringLiteral("mirror_%1").arg(++databaseCount_);
        server().createDatabase(database_);
        server().defineService(QStringLiteral("parlo"), database_);
    }

    static PostgresServer& server() { return *server_; }
    QList<QStringList> remote(const QString& sql, const QStringList& parameters = {}) {
        return server().execute(database_, sql, parameters);
    }

    // Runs the event loop a little while, with both computers' changes going on.
    static void waitMs(int milliseconds) {
        // The condition is never met, so the full time passes while events are handled.
        spinUntil([] { return false; }, milliseconds);
    }

    QString database_;

private:
    static inline PostgresServer* server_ = nullptr;
    // Static because each test gets a new fixture object; a member would restart at zero and
    // repeat database names.
    static inline int databaseCount_ = 0;
};

} // namespace ParloCore::Testing
