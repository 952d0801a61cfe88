/*
 * Checks that a save which runs out of disk space reports an error, keeps the pending changes in
 * memory and leaves the earlier data readable. The fixture puts the store on a tiny file system of
 * its own, which a filler file uses up and which has room again once that file is removed. Counts
 * are read through a separate SQLite connection, so they show what is in the file and not what the
 * store holds in memory.
 */
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/Store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

using namespace ParloCore;

namespace {

// A store on a 2 MB tmpfs that a filler file fills up. Mounting needs root (CI has it).
class FullDisk : public testing::Test {
protected:
    // The store is opened only after mounting, so that its files land on the small file system.
    // When mounting fails the test is skipped with mounted_ still false, and TearDown then
    // unmounts nothing.
    void SetUp() override {
        ASSERT_TRUE(mountPoint_.isValid());
        if (::mount("tmpfs", qPrintable(mountPoint_.path()), "tmpfs", 0, "size=2m") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
        mounted_ = true;
        store_ = Store::open(storeFolder());
    }

    // The store goes first, so that it no longer uses files on the mount. MNT_DETACH takes the
    // mount out of the tree even if something still keeps it busy.
    void TearDown() override {
        store_.reset();
        if (mounted_)
            ::umount2(qPrintable(mountPoint_.path()), MNT_DETACH);
    }

    QString storeFolder() const { return mountPoint_.filePath(QStringLiteral("parlo")); }
    QString fillerPath() const { return mountPoint_.filePath(QStringLiteral("filler")); }

    // Writes until the disk refuses another byte.
    void fill() {
        // QFile buffers its writes, so a full disk may show only in flush(); the loop therefore
        // checks both. The filler stays on disk until the test removes it.
        QFile filler(fillerPath());
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    // The index makes each term different, and the repeated words add 80 characters to each. They
    // are only inserted here; nothing is written until the caller saves.
    void insertTerms(const QString& prefix, int count) {
        for (int index = 0; index < count; ++index) {
            store_->mainContext().insert(std::make_unique<DictionaryEntry>(
                prefix + QString::number(index) + QStringLiteral(" ") +
                QStringLiteral("long term ").repeated(8)));
        }
    }

    // Read straight from the file, as another process would.
    int savedTerms() const {
        // Returns -1 on any failure, which can't be mistaken for an empty table. The handle is
        // closed even after a failed open, because SQLite may have allocated it all the same.
        const QByteArray path = QFile::encodeName(storeFolder() + QStringLiteral("/synced.sqlite"));
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return -1;
        }
        sqlite3_stmt* statement = nullptr;
        int count = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM DictionaryEntry", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }

    QTemporaryDir mountPoint_;
    bool mounted_ = false;
    std::unique_ptr<Store> store_;
};

TEST_F(FullDisk, aSaveThatDoesNotFitFailsClearlyKeepsTheChangesAndLeavesTheFileWhole) {
    // These have to be saved before the disk is filled, as they are what must survive the failed
    // save.
    insertTerms(QStringLiteral("saved "), 20);
    store_->mainContext().save();
    fill();

    // 400 terms come to more than 36,000 characters, far too much for what the filler leaves free.
    insertTerms(QStringLiteral("pending "), 400);
    try {
        store_->mainContext().save();
        FAIL() << "the save went through on a full disk";
    } catch (const ServiceError& error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("full"), Qt::CaseInsensitive))
            << error.description().toStdString();
    }
    EXPECT_TRUE(store_->mainContext().hasChanges());
    // What was saved before is all another reader of the file sees.
    EXPECT_EQ(savedTerms(), 20);

    // With the space back, the same pending changes are saved without being inserted again: 20 +
    // 400 = 420.
    ASSERT_TRUE(QFile::remove(fillerPath()));
    store_->mainContext().save();
    EXPECT_FALSE(store_->mainContext().hasChanges());
    EXPECT_EQ(savedTerms(), 420);
}

} // namespace
