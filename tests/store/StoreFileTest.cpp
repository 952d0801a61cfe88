/*
 * Checks the store's two SQLite files from the outside: what new files contain, how unusable ones
 * are refused, who may read them, where they go by default, and what survives a killed process.
 * Small helpers read, write and query the files without going through Store, so the results don't
 * depend on the code under test. Most tests close the store before they touch a file. The crash
 * test starts this same program again as a child process and kills it in the middle of its work.
 */
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ParloCore;

namespace {

// Gives an empty array when the file can't be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT leaves this function but not its caller, and it needs a void return type,
    // which is why the helper returns nothing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs SQL on a file directly, outside the store.
void runSql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, and the case with the foreign database relies on that.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Returns the first column of the first row as text. Errors aren't reported here: if the statement
// can't be prepared, sqlite3_step yields no row, the result stays empty, and the caller's
// comparison fails.
QString querySingle(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    QString result;
    if (sqlite3_step(statement) == SQLITE_ROW)
        result =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    // The statement goes first, since sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

void createStoreWithTerms(const QString& directory, int terms) {
    auto store = Store::open(directory);
    for (int index = 0; index < terms; ++index) {
        // Repeating the text makes each row longer, so that a few hundred terms fill several
        // pages: "term 0 " has 7 characters and becomes 140.
        store->mainContext().insert(
            std::make_unique<DictionaryEntry>(QStringLiteral("term %1 ").arg(index).repeated(20)));
    }
    store->mainContext().save();
}

class StoreFileTest : public testing::Test {
public:
    // Public, because the spoil functions below reach these members through a StoreFileTest
    // reference. The folder comes first, as the two paths are built from it.
    QTemporaryDir directory_;
    QString synced_ = QDir(directory_.path()).filePath(Store::syncedFileName);
    QString local_ = QDir(directory_.path()).filePath(Store::localFileName);
};

TEST_F(StoreFileTest, newFilesRecordTheirSchemaVersionAndUseWal) {
    // The returned store is destroyed at the end of this statement, so the queries below run on
    // closed files. The WAL setting is kept in the file itself, which lets another connection see
    // it.
    Store::open(directory_.path());
    for (const QString& path : {synced_, local_}) {
        EXPECT_EQ(querySingle(path, "SELECT value FROM meta WHERE key = 'schemaVersion'"),
                  QStringLiteral("1.0.0"));
        EXPECT_EQ(querySingle(path, "PRAGMA journal_mode"), QStringLiteral("wal"));
    }
    // The name stored here tells the two files apart; a later test swaps them and expects the
    // store to notice.
    EXPECT_EQ(querySingle(synced_, "SELECT value FROM meta WHERE key = 'configuration'"),
              QStringLiteral("Synced"));
}

TEST_F(StoreFileTest, anUnusableFileIsReportedByNameAndLeftAlone) {
    struct Case {
        const char* name;
        // Gets the fixture as an argument because the table is built from plain lambdas without
        // captures.
        std::function<void(StoreFileTest&)> spoil;
        QString spoiled;
        QStringList reasons; // any one of them
    };
    const std::vector<Case> cases = {
        {"not a database",
         [](StoreFileTest& test) {
             writeFile(test.synced_,
                       QByteArray("These are my notes, not a database.\n").repeated(40));
         },
         Store::syncedFileName,
         {QStringLiteral("file is not a database")}},
        {"damaged pages",
         [](StoreFileTest& test) {
             // With the store closed, the rows must be in the main file and not in the WAL, as the
             // next lines edit the main file alone.
             createStoreWithTerms(test.directory_.path(), 200);
             QByteArray bytes = contentsOf(test.synced_);
             ASSERT_GT(bytes.size(), 3 * 4096);
             // Overwrites bytes 4096 to 12287 and keeps the length. The SQLite header at the start
             // survives, so the file still passes for a database and the damage has to be found
             // further in.
             bytes.replace(4096, 2 * 4096, QByteArray(2 * 4096, '\x5a'));
             writeFile(test.synced_, bytes);
         },
         Store::syncedFileName,
         {QStringLiteral("malformed"), QStringLiteral("damaged")}},
        {"newer schema",
         [](StoreFileTest& test) {
             createStoreWithTerms(test.directory_.path(), 1);
             runSql(test.local_, "UPDATE meta SET value = '2.0.0' WHERE key = 'schemaVersion'");
         },
         Store::localFileName,
         {QStringLiteral("newer version of Parlo (schema version 2.0.0")}},
        {"the other configuration",
         [](StoreFileTest& test) {
             createStoreWithTerms(test.directory_.path(), 1);
             // QFile::copy doesn't overwrite, so the old file has to go first.
             QFile::remove(test.synced_);
             QFile::copy(test.local_, test.synced_);
         },
         Store::syncedFileName,
         {QStringLiteral("holds the “Local” store, not the “Synced” one")}},
        {"someone else's database",
         [](StoreFileTest& test) { runSql(test.local_, "CREATE TABLE notes (text TEXT)"); },
         Store::localFileName,
         {QStringLiteral("it isn't a Parlo store")}},
    };
    for (const Case& each : cases) {
        // Empties the folder between cases, so files spoiled by one case can't cause the error
        // expected from the next.
        QDir(directory_.path()).removeRecursively();
        QDir().mkpath(directory_.path());
        each.spoil(*this);
        const QString path = QDir(directory_.path()).filePath(each.spoiled);
        // Taken after the spoiling and compared after the failed open: a refused file must keep
        // its exact bytes, as it may be the user's only copy.
        const QByteArray before = contentsOf(path);
        try {
            Store::open(directory_.path());
            ADD_FAILURE() << each.name << ": opened";
        } catch (const ServiceError& error) {
            // The message must name the right one of the two files, with its full path, before it
            // gives a reason.
            EXPECT_TRUE(error.description().startsWith(
                QStringLiteral("Can't open the store file “%1”: ").arg(path)))
                << each.name << ": " << error.what();
            EXPECT_TRUE(std::any_of(
                each.reasons.begin(), each.reasons.end(),
                [&](const QString& reason) { return error.description().contains(reason); }))
                << each.name << ": " << error.what();
        }
        EXPECT_EQ(contentsOf(path), before) << each.name;
    }
}

TEST_F(StoreFileTest, onlyTheUserCanReadTheFolderAndTheFiles) {
    const auto modeOf = [](const QString& path) {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        // Drops the bits for the file type and keeps the permission bits.
        return status.st_mode & 07777;
    };
    // A folder that doesn't exist yet, so its mode is the store's doing and not that of
    // QTemporaryDir.
    const QString folder = QDir(directory_.path()).filePath(QStringLiteral("parlo"));
    const QString synced = QDir(folder).filePath(Store::syncedFileName);
    const QString local = QDir(folder).filePath(Store::localFileName);
    // With this mask, default creation modes would give 0755 for the folder and 0644 for files, so
    // the stricter modes must come from the store. The mask belongs to the whole process and is
    // put back later.
    const mode_t previousMask = ::umask(022);
    {
        auto store = Store::open(folder);
        store->mainContext().insert(std::make_unique<DictionaryEntry>(QStringLiteral("Private")));
        store->mainContext().save();
        EXPECT_EQ(modeOf(folder), 0700u);
        // Checked while the store is open, because SQLite normally removes the -wal and -shm files
        // when the last connection closes.
        for (const QString& path :
             {synced, local, synced + QStringLiteral("-wal"), synced + QStringLiteral("-shm")})
            EXPECT_EQ(modeOf(path), 0600u) << path.toStdString();
    }

    // Files and a folder left open to others by an earlier version are tightened at start.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(synced).constData(), 0644);
    ::chmod(QFile::encodeName(local).constData(), 0664);
    Store::open(folder);
    ::umask(previousMask);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(synced), 0600u);
    EXPECT_EQ(modeOf(local), 0600u);
}

TEST_F(StoreFileTest, aFileWithoutPermissionIsReported) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    createStoreWithTerms(directory_.path(), 1);
    // An empty set takes away all access, even the owner's.
    QFile::setPermissions(synced_, QFileDevice::Permissions());
    EXPECT_THROW(Store::open(directory_.path()), ServiceError);
    QFile::setPermissions(synced_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(StoreFileTest, aFolderThatCannotBeMadeIsReported) {
    // A regular file stands where a parent folder is needed, so creating the folder fails for root
    // as well, and no skip is needed.
    writeFile(QDir(directory_.path()).filePath(QStringLiteral("blocker")), "file");
    EXPECT_THROW(Store::open(QDir(directory_.path()).filePath(QStringLiteral("blocker/parlo"))),
                 ServiceError);
}

TEST_F(StoreFileTest, theDefaultFolderFollowsXdgDataHome) {
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", directory_.path().toUtf8());
    EXPECT_EQ(Store::defaultDirectory(), directory_.path() + QStringLiteral("/parlo"));
    // A relative path is ignored and the usual folder under the home directory is used, so the
    // location never depends on the working directory.
    qputenv("XDG_DATA_HOME", "relative/path");
    EXPECT_EQ(Store::defaultDirectory(), QDir::homePath() + QStringLiteral("/.local/share/parlo"));
    qputenv("XDG_DATA_HOME", previous);
}

// Does two jobs: its presence tells the child test to run, and its value names the folder to use.
const char* crashDirectoryVariable = "PARLO_STORE_CRASH_DIRECTORY";

// Runs only as the child of the test below: saves three terms, leaves two more and a change
// unsaved (but written into the open transaction), then waits to be killed.
TEST(StoreCrashChild, savesSomeThenWaitsToBeKilled) {
    if (!qEnvironmentVariableIsSet(crashDirectoryVariable))
        GTEST_SKIP() << "runs as a child process only";
    auto store = Store::open(qEnvironmentVariable(crashDirectoryVariable));
    ModelContext& context = store->mainContext();
    // Far longer than the child lives, so no autosave can commit the changes that are meant to
    // stay unsaved.
    context.setAutosaveDelay(std::chrono::hours(1));
    DictionaryEntry* first = nullptr;
    for (const char* term : {"saved1", "saved2", "saved3"}) {
        auto* entry = context.insert(std::make_unique<DictionaryEntry>(QString::fromLatin1(term)));
        // Keeps the first entry, saved1, for the change made after the save.
        first = first ? first : entry;
    }
    context.save();
    context.insert(std::make_unique<DictionaryEntry>(QStringLiteral("unsaved1")));
    context.insert(std::make_unique<DictionaryEntry>(QStringLiteral("unsaved2")));
    first->setTerm(QStringLiteral("unsaved change"));
    // Position 1 in insertion order is saved2. Three saved terms plus two new ones minus this one
    // gives the count of 4.
    context.remove(context.fetch<DictionaryEntry>().at(1));
    ASSERT_EQ(context.count<DictionaryEntry>(), 4);
    std::fputs("ready\n", stdout);
    // Output to a pipe is buffered, so without the flush the parent wouldn't see the line and
    // would give up waiting.
    std::fflush(stdout);
    // Keeps the store open until the kill, since an orderly close would write the pending changes.
    // It also ends the child by itself if no kill comes.
    QThread::sleep(60);
}

TEST(StoreCrashTest, aKilledProcessLosesOnlyItsUnsavedChanges) {
    QTemporaryDir directory;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(crashDirectoryVariable), directory.path());
    child.setProcessEnvironment(environment);
    // Runs this same program with a filter that selects the child test alone.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StoreCrashChild.*")});
    QByteArray output;
    // The output can arrive in pieces and is mixed with the test runner's own lines, so it is
    // collected until the marker appears. The loop ends early if the child exits or stays silent
    // for ten seconds.
    while (!output.contains("ready\n") && child.waitForReadyRead(10000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ready\n")) << output.constData();
    // The kill can't be caught, so no destructor gets to run in the child and nothing is saved on
    // the way out.
    child.kill();
    // The child must be gone before its files are opened again, and the exit status is settled by
    // then.
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    auto store = Store::open(directory.path());
    QStringList terms;
    for (const auto* entry : store->mainContext().fetch<DictionaryEntry>())
        terms.append(entry->term());
    // All three kinds of unsaved work are undone: the two new terms are absent, saved1 has its old
    // text, and the removed saved2 is back.
    EXPECT_EQ(terms, QStringList({"saved1", "saved2", "saved3"}));
}

} // namespace
