/*
 * Runs several stores side by side, each wrapped in a Computer with its own mirror, and checks
 * what they exchange through one PostgreSQL database. A test edits entries or settings through a
 * computer's context, starts the mirrors, polls with spinUntil until the stores agree, and then
 * asserts. Queries sent with remote look at the server tables directly, so a test can tell what
 * was stored there from what a computer shows. The server itself is part of the scenario: tests
 * kill it, restart it, point the service at another database or take the service away.
 */
#include "MirrorTesting.h"

#include "ParloCore/store/LiveQuery.h"
#include "ParloCore/store/SqliteConnection.h"

namespace ParloCore::Testing {
namespace {

using namespace std::chrono_literals;

TEST_F(MirrorTest, twoComputersConvergeAfterEditsOnBoth) {
    Computer first;
    Computer second;
    insertDictionaryEntry(QStringLiteral("Xcode"), first.context());
    insertDictionaryEntry(QStringLiteral("Kubernetes"), first.context());
    insertDictionaryEntry(QStringLiteral("PostgreSQL"), second.context());
    // Created before either mirror starts, so reaching 3 shows that rows arriving from the other
    // computer also update a query that already exists: one local entry plus two mirrored ones.
    const auto secondList = LiveQuery::of<DictionaryEntry>(second.context());
    ASSERT_TRUE(first.startMirror());
    ASSERT_TRUE(second.startMirror());
    // The whole list is compared, so order and duplicates count as well as the terms themselves.
    const QStringList all{QStringLiteral("Kubernetes"), QStringLiteral("PostgreSQL"),
                          QStringLiteral("Xcode")};
    ASSERT_TRUE(spinUntil([&] { return first.terms() == all && second.terms() == all; }));
    EXPECT_TRUE(spinUntil([&] { return secondList->count() == 3; }));

    // The entry is renamed on the computer that did not create it while the language changes on
    // the other, so one change has to travel in each direction.
    updateDictionaryEntry(*second.entry(QStringLiteral("Xcode")), QStringLiteral("Xcode 15"),
                          second.context());
    first.settings().setLanguage(QStringLiteral("de-DE"));
    ASSERT_TRUE(spinUntil([&] { return first.entry(QStringLiteral("Xcode 15")) != nullptr; }));
    // The derived field has to follow the rename on the receiving side too: "Xcode 15" must arrive
    // with "xcode 15", not with the form of the old term.
    EXPECT_EQ(first.entry(QStringLiteral("Xcode 15"))->normalizedTerm(),
              QStringLiteral("xcode 15"));
    ASSERT_TRUE(spinUntil([&] { return second.settings().language() == QStringLiteral("de-DE"); }));
    EXPECT_EQ(second.settings().id(), Settings::singletonID);
    // Both computers hold settings under the same singletonID, so the server must end up with one
    // shared row, not one for each computer.
    EXPECT_EQ(remote(QStringLiteral("SELECT count(*) FROM parlo_settings")),
              QList<QStringList>{{QStringLiteral("1")}});
}

TEST_F(MirrorTest, deletedTermDisappearsEverywhereAndStaysDeleted) {
    Computer first;
    Computer second;
    ASSERT_TRUE(first.startMirror());
    ASSERT_TRUE(second.startMirror());
    insertDictionaryEntry(QStringLiteral("Foo"), first.context());
    insertDictionaryEntry(QStringLiteral("Bar"), first.context());
    ASSERT_TRUE(spinUntil([&] { return second.terms().size() == 2; }));

    second.context().remove(second.entry(QStringLiteral("Foo")));
    ASSERT_TRUE(spinUntil([&] { return first.terms() == QStringList{QStringLiteral("Bar")}; }));
    // Lets the exchange of the deletion finish before a third computer joins and the first mirror
    // is started again.
    ASSERT_TRUE(spinUntil([&] { return first.settled() && second.settled(); }));

    // A computer that joins later, and the first one after a restart of its mirror, never see
    // it again.
    Computer third;
    ASSERT_TRUE(third.startMirror());
    first.startMirror();
    ASSERT_TRUE(spinUntil([&] { return third.terms() == QStringList{QStringLiteral("Bar")}; }));
    // That something does not come back cannot be polled for, since the condition would hold at
    // once. The pause gives a revived row time to show up before the lists are compared.
    waitMs(300);
    EXPECT_EQ(first.terms(), QStringList{QStringLiteral("Bar")});
    EXPECT_EQ(second.terms(), QStringList{QStringLiteral("Bar")});
    EXPECT_EQ(third.terms(), QStringList{QStringLiteral("Bar")});
    EXPECT_EQ(remote(QStringLiteral("SELECT deleted FROM parlo_dictionary_entry WHERE id = $1"),
                     {first.entry(QStringLiteral("Bar"))->id().toString(QUuid::WithoutBraces)}),
              QList<QStringList>{{QStringLiteral("f")}});
    // The deleted term stays on the server as a flagged row. Bar has just been read as not
    // deleted, so the single row counted here is the one for Foo.
    EXPECT_EQ(remote(QStringLiteral("SELECT count(*) FROM parlo_dictionary_entry WHERE deleted")),
              QList<QStringList>{{QStringLiteral("1")}});
}

TEST_F(MirrorTest, settingChangedOnBothKeepsTheLaterChange) {
    Computer first;
    Computer second;
    first.settings().setLanguage(QStringLiteral("fr-FR"));
    // The later change must win, so the two need distinguishable times. Without the pause both
    // could fall within the same millisecond.
    QThread::msleep(5);
    second.settings().setLanguage(QStringLiteral("de-DE"));
    ASSERT_TRUE(first.startMirror());
    ASSERT_TRUE(second.startMirror());
    ASSERT_TRUE(spinUntil([&] {
        return first.settled() && second.settled() &&
               first.settings().language() == QStringLiteral("de-DE");
    }));
    EXPECT_EQ(second.settings().language(), QStringLiteral("de-DE"));

    // A style chosen in the review card leaves updatedAt alone and still counts as a change.
    first.settings().setReviewBeforeInserting(true);
    QThread::msleep(5);
    const QDateTime updatedAt = second.settings().updatedAt();
    second.settings().setPreferredRewritePresetKey(QStringLiteral("polished"));
    ASSERT_TRUE(spinUntil([&] {
        return first.settled() && second.settled() &&
               first.settings().preferredRewritePresetKey() == QStringLiteral("polished");
    }));
    waitMs(200);
    EXPECT_EQ(first.settings().preferredRewritePresetKey(), QStringLiteral("polished"));
    EXPECT_EQ(second.settings().updatedAt(), updatedAt);
    // Only agreement is asked for. The computers changed different fields of the same settings
    // within a few milliseconds, and the test leaves open which value of this one survives.
    EXPECT_EQ(first.settings().reviewBeforeInserting(), second.settings().reviewBeforeInserting());

    // Back to absent travels too.
    first.settings().setPreferredRewritePresetKey(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !second.settings().preferredRewritePresetKey(); }));
}

TEST_F(MirrorTest, newComputerTakesTheSettingsAlreadyMirrored) {
    Computer first;
    first.settings().setShortcutKeyCombo(QStringLiteral("⌥ ⌘ K"));
    ASSERT_TRUE(first.startMirror());
    ASSERT_TRUE(spinUntil([&] { return first.settled(); }));

    Computer fresh;
    // Gives the new computer settings of its own before its mirror starts, so there are local
    // values that have to give way to the mirrored ones.
    fresh.settings();
    ASSERT_TRUE(fresh.startMirror());
    EXPECT_TRUE(spinUntil([&] {
        return fresh.settled() && fresh.settings().shortcutKeyCombo() == QStringLiteral("⌥ ⌘ K");
    }));
    // Time for a push in the wrong direction to arrive: the new computer's own values must not
    // replace the shortcut on the first one.
    waitMs(200);
    EXPECT_EQ(first.settings().shortcutKeyCombo(), QStringLiteral("⌥ ⌘ K"));
}

TEST_F(MirrorTest, editsMadeWhileTheServerIsDownArriveAfterItRestarts) {
    Computer first;
    Computer second;
    ASSERT_TRUE(first.startMirror());
    ASSERT_TRUE(second.startMirror());
    insertDictionaryEntry(QStringLiteral("Before"), first.context());
    ASSERT_TRUE(spinUntil([&] { return second.terms().size() == 1; }));

    server().kill();
    // Both mirrors have to notice the loss first, so that the edits below are really made offline.
    ASSERT_TRUE(spinUntil([&] {
        return first.mirror->status() != StoreMirror::Status::connected &&
               second.mirror->status() != StoreMirror::Status::connected;
    }));
    insertDictionaryEntry(QStringLiteral("During"), first.context());
    first.context().remove(first.entry(QStringLiteral("Before")));
    second.settings().setHistoryEnabled(true);
    waitMs(300);
    // The insert of "During" and the removal of "Before" make two pending changes here. The second
    // computer has only its settings change.
    EXPECT_EQ(first.mirror->pendingChangeCount(), 2);
    EXPECT_EQ(second.mirror->pendingChangeCount(), 1);

    server().start();
    // No mirror is started again by hand, so this also shows that both reconnect on their own. The
    // condition covers both directions: the insert and the removal reach the second computer, the
    // setting reaches the first.
    ASSERT_TRUE(spinUntil([&] {
        return second.terms() == QStringList{QStringLiteral("During")} &&
               first.settings().historyEnabled();
    }));
    EXPECT_TRUE(spinUntil([&] { return first.settled() && second.settled(); }));
}

TEST_F(MirrorTest, serverKilledInTheMiddleOfAPushLosesNothing) {
    Computer first;
    Computer second;
    // Enough rows that the first pushed signal comes while others are still waiting; the check on
    // pendingChangeCount below depends on that.
    for (int index = 0; index < 2500; ++index)
        insertDictionaryEntry(QStringLiteral("term %1").arg(index), first.context());
    first.context().save();
    ASSERT_TRUE(second.startMirror());
    ASSERT_TRUE(first.startMirror());
    bool killed = false;
    // The flag limits the kill to the first signal. Without it, the pushes after the restart would
    // bring the server down again.
    QObject::connect(first.mirror.get(), &StoreMirror::pushed, [&] {
        if (!killed)
            server().kill();
        killed = true;
    });
    ASSERT_TRUE(spinUntil([&] { return killed; }, 10000));
    // If nothing were pending, the kill would have come after the end of the push and the rest of
    // the test would prove nothing.
    EXPECT_GT(first.mirror->pendingChangeCount(), 0);
    waitMs(200);
    server().start();
    ASSERT_TRUE(spinUntil([&] { return second.terms().size() == 2500; }, 20000));
    EXPECT_TRUE(spinUntil([&] { return first.settled(); }));
    // The total rules out lost rows, and the equal distinct count rules out rows stored twice when
    // an interrupted push is repeated.
    EXPECT_EQ(remote(QStringLiteral("SELECT count(*), count(DISTINCT \"term\") FROM "
                                    "parlo_dictionary_entry")),
              (QList<QStringList>{{QStringLiteral("2500"), QStringLiteral("2500")}}));
}

TEST_F(MirrorTest, aNewDatabaseReceivesEverythingAgain) {
    Computer first;
    ASSERT_TRUE(first.startMirror());
    insertDictionaryEntry(QStringLiteral("Kept"), first.context());
    first.settings().setLanguage(QStringLiteral("it-IT"));
    ASSERT_TRUE(spinUntil([&] { return first.settled(); }));

    // The service keeps its name but now leads to an empty database, while the first computer has
    // already settled against the old one.
    database_ += QStringLiteral("_moved");
    server().createDatabase(database_);
    server().defineService(QStringLiteral("parlo"), database_);
    // Starting again is what takes the first mirror to the new database. Nothing is pending by
    // then, so it must send rows it had already pushed once.
    ASSERT_TRUE(first.startMirror());
    Computer second;
    ASSERT_TRUE(second.startMirror());
    EXPECT_TRUE(spinUntil([&] {
        return second.terms() == QStringList{QStringLiteral("Kept")} &&
               second.settings().language() == QStringLiteral("it-IT");
    }));
}

TEST_F(MirrorTest, withoutTheServiceMirroringIsOffAndNothingChanges) {
    server().defineNoService();
    Computer computer;
    insertDictionaryEntry(QStringLiteral("Alone"), computer.context());
    EXPECT_FALSE(computer.startMirror());
    EXPECT_EQ(computer.mirror->status(), StoreMirror::Status::off);
    EXPECT_EQ(computer.mirror->pendingChangeCount(), 0);
    computer.context().save();
    // Looks for the change table in the schema of the synced database. A count yields one row even
    // when nothing matches, so step succeeds and the value 0 shows the table was never created.
    SqliteStatement& tables = computer.store->connection().prepare(
        QStringLiteral("SELECT count(*) FROM synced.sqlite_master WHERE name = 'mirror_change'"));
    ASSERT_TRUE(tables.step());
    EXPECT_EQ(tables.integer(0), 0);
    // Ends the read that step began, so the statement does not keep it open while the store is
    // used again.
    tables.reset();
    EXPECT_EQ(computer.terms(), QStringList{QStringLiteral("Alone")});
    // The server is still running and reachable for the test itself, so this shows that the
    // computer created no tables there.
    EXPECT_TRUE(
        remote(QStringLiteral("SELECT 1 FROM pg_tables WHERE tablename LIKE 'parlo%'")).isEmpty());
}

} // namespace
} // namespace ParloCore::Testing
