// The real parlo on the bench while the places it keeps its data fail: the mirror's database
// server goes away during edits and dies in the middle of a push, and the disk under the data
// folder fills up. Every edit and every dictation is kept exactly once, and the user can see
// what is going on.

#include "BenchScenarios.h"
#include "ParloOnBench.h"
#include "ParloWindows.h"

#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/ModelContext.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/Store.h"
#include "bench/BenchError.h"
#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "support/PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

using namespace ParloBench;
using ParloCore::Testing::PostgresServer;

namespace {

const QString sentence = QStringLiteral("please send me the report before the meeting tomorrow");

// The first column of every row `sql` gives on the SQLite file at `path`, opened read-only as
// another program would; empty when the file cannot be read.
QStringList readColumn(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QStringList values;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                values << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return values;
}

// What one computer's store holds of the mirrored records.
struct SyncedState {
    QStringList terms; // sorted; a term stored twice shows twice
    bool reviewBeforeInserting = false;
    QString styleKey;

    bool operator==(const SyncedState&) const = default;
};

SyncedState syncedState(const ParloOnBench& parlo) {
    auto store = parlo.openStore();
    ParloCore::ModelContext& context = store->mainContext();
    SyncedState state;
    for (const ParloCore::DictionaryEntry* entry : context.fetch<ParloCore::DictionaryEntry>())
        state.terms << entry->term();
    state.terms.sort();
    const ParloCore::Settings* settings = ParloCore::fetchOrCreateSettings(context);
    state.reviewBeforeInserting = settings->reviewBeforeInserting();
    state.styleKey = settings->preferredRewritePresetKey().value_or(QString());
    return state;
}

std::ostream& operator<<(std::ostream& out, const SyncedState& state) {
    return out << "terms [" << state.terms.join(QStringLiteral(", ")).toStdString() << "], review "
               << state.reviewBeforeInserting << ", style " << state.styleKey.toStdString();
}

// Waits until both computers hold `expected`; says what each holds when they do not.
void expectBothHold(const ParloOnBench& here, const ParloOnBench& there,
                    const SyncedState& expected, int timeoutMs) {
    try {
        waitUntil([&] { return syncedState(here) == expected && syncedState(there) == expected; },
                  timeoutMs, QStringLiteral("the edits on both computers"));
    } catch (const BenchError&) {
    }
    EXPECT_EQ(syncedState(here), expected) << "here";
    EXPECT_EQ(syncedState(there), expected) << "on the other computer";
}

// Unmounts a file system when it goes, even after a failed test.
struct Mount {
    QString path;
    ~Mount() {
        if (!path.isEmpty())
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
};

class StoreFaultScenarios : public BenchScenarios {
protected:
    static void SetUpTestSuite() { startBench(sentence); }
    static void TearDownTestSuite() { stopBench(); }

    void SetUp() override {
        target_->setText(QStringLiteral("area"), {});
        target_->focus(QStringLiteral("area"));
    }

    // Dictates into the emptied area and returns what arrived once it stopped changing.
    QString dictate() {
        target_->setText(QStringLiteral("area"), {});
        target_->focus(QStringLiteral("area"));
        dictateHolding();
        waitUntil([&] { return !target_->field(QStringLiteral("area")).text.isEmpty(); }, 15000,
                  QStringLiteral("text in the target's area"));
        pause(800);
        return target_->field(QStringLiteral("area")).text;
    }
};

TEST_F(StoreFaultScenarios, MirrorServerAwayDuringEditsAndKilledMidPushKeepsEveryEditOnceOnBoth) {
    PostgresServer server;
    server.createDatabase(QStringLiteral("parlo_mirror"));
    server.defineService(QStringLiteral("parlo"), QStringLiteral("parlo_mirror"));
    // The other computer: a desktop and a data folder of its own.
    DesktopBench otherDesktop;
    otherDesktop.start();
    auto here = startParlo();
    ParloOnBench there(otherDesktop, {});
    there.start();
    ParloWindows windows(*bench_, *here);
    windows.openSetup();
    windows.scrollSetup(true);
    EXPECT_TRUE(windows.shows(QStringLiteral("Connected"), 15000))
        << windows.showing().toStdString();
    windows.scrollSetup(false);

    // The server goes away; edits on both computers wait for it.
    server.kill();
    windows.click(QStringLiteral("Review before inserting"), QStringLiteral("check box"));
    windows.click(QStringLiteral("Concise"), QStringLiteral("check box"));
    windows.scrollSetup(true);
    EXPECT_TRUE(windows.shows(QStringLiteral("Offline"), 10000)) << windows.showing().toStdString();
    windows.openLibrary();
    windows.addTerm(QStringLiteral("Quillfeather"));
    windows.addTerm(QStringLiteral("Marrowind"));
    // On the other computer a term is added while its parlo is ended, which then starts with
    // the server still away.
    there.stop();
    {
        auto store = there.openStore();
        ParloCore::insertDictionaryEntry(QStringLiteral("Tessaract"), store->mainContext());
        store->mainContext().save();
    }
    there.start();
    pause(2000);
    EXPECT_EQ(syncedState(there).terms, QStringList{QStringLiteral("Tessaract")})
        << "an edit arrived while the server was away";

    server.start();
    SyncedState expected{
        {QStringLiteral("Marrowind"), QStringLiteral("Quillfeather"), QStringLiteral("Tessaract")},
        true,
        QStringLiteral("concise")};
    expectBothHold(*here, there, expected, 45000);
    EXPECT_TRUE(windows.shows(QStringLiteral("Connected"), 5000))
        << windows.showing().toStdString();

    // Killed in the middle of a push: another session holds the dictionary's table, so the
    // push of the next term waits inside its transaction when the server dies.
    QProcess holder;
    holder.start(QStringLiteral("psql"),
                 {QStringLiteral("service=parlo"), QStringLiteral("-c"),
                  QStringLiteral("BEGIN; LOCK TABLE parlo_dictionary_entry IN EXCLUSIVE MODE; "
                                 "SELECT pg_sleep(60);")});
    const auto count = [&](const QString& sql) {
        return server.execute(QStringLiteral("parlo_mirror"), sql).value(0).value(0).toInt();
    };
    waitUntil(
        [&] {
            return count(QStringLiteral("SELECT count(*) FROM pg_locks WHERE granted AND "
                                        "mode = 'ExclusiveLock' AND relation = "
                                        "'parlo_dictionary_entry'::regclass")) > 0;
        },
        10000, QStringLiteral("the table lock of another session"));
    windows.addTerm(QStringLiteral("Oxbindle"));
    waitUntil(
        [&] {
            return count(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")) > 0;
        },
        10000, QStringLiteral("the push to wait for the table"));
    server.kill();
    holder.waitForFinished(5000);
    pause(1000);
    server.start();
    expected.terms << QStringLiteral("Oxbindle");
    expected.terms.sort();
    expectBothHold(*here, there, expected, 45000);
    EXPECT_TRUE(windows.shows(QStringLiteral("Connected"), 5000))
        << windows.showing().toStdString();

    EXPECT_FALSE(windows.shows(QStringLiteral("set aside"), 0)) << "the database refused an edit";

    // And so they stay after both have been ended, as the files say.
    here->stop();
    there.stop();
    EXPECT_EQ(syncedState(*here), expected);
    EXPECT_EQ(syncedState(there), expected);
}

TEST_F(StoreFaultScenarios, FullDiskUnderTheDataFolderIsToldKeepsTheStoreWholeAndPassesWithSpace) {
    const QString folder = ParloOnBench::storeDirectory(*bench_);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    Mount mount;
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=2m") != 0)
        GTEST_SKIP() << "mounting a small tmpfs as the data folder needs root";
    mount.path = folder;
    const QString history = QDir(folder).filePath(ParloCore::Store::localFileName);
    const QString synced = QDir(folder).filePath(ParloCore::Store::syncedFileName);
    const auto expectFilesWhole = [&](const char* when) {
        for (const QString& file : {history, synced})
            EXPECT_EQ(readColumn(file, "PRAGMA integrity_check"), QStringList{QStringLiteral("ok")})
                << file.toStdString() << " " << when;
    };
    const auto sessions = [&] {
        return readColumn(history, "SELECT count(*) FROM DictationSessionRecord").value(0).toInt();
    };
    const auto drafts = [&] {
        return readColumn(history, "SELECT count(*) FROM TranscriptDraftRecord").value(0).toInt();
    };

    ParloOnBench::Options options;
    // The notice goes to standard error as well as to the desktop.
    options.expectedMessages = {QStringLiteral("Parlo couldn't save: .*")};
    auto parlo = startParlo(options);
    EXPECT_FALSE(dictate().isEmpty());
    waitUntil([&] { return sessions() == 1; }, 5000, QStringLiteral("the first dictation saved"));

    // The disk fills: the next dictation is still typed, the user is told that it cannot be
    // saved, and the files stay whole with only whole records.
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    EXPECT_FALSE(dictate().isEmpty());
    ParloWindows windows(*bench_, *parlo);
    EXPECT_TRUE(windows.shows(QStringLiteral("Parlo couldn't save your changes"), 10000))
        << windows.showing().toStdString();
    expectFilesWhole("with the disk full");
    EXPECT_EQ(sessions(), 1);
    EXPECT_EQ(drafts(), 1);

    // Space returns: the dictation kept waiting and the next one are both saved.
    filler.remove();
    EXPECT_FALSE(dictate().isEmpty());
    waitUntil([&] { return sessions() == 3; }, 10000,
              QStringLiteral("both dictations saved once space returned"));
    parlo->stop();
    expectFilesWhole("after parlo ended");
    EXPECT_EQ(sessions(), 3);
    EXPECT_EQ(drafts(), 3);
}

} // namespace
