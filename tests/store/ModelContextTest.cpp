/*
 * Exercises the object context that sits between record objects and the SQLite store: inserting,
 * fetching, counting, removing and saving. The first fixture works in memory and looks at what a
 * context shows before and after a save. The second works in a temporary folder, closing a store
 * and opening another on the same folder to see what reached the disk. Running through both is the
 * rule that one row is one object, so tests compare pointers, and that a session and its draft are
 * stored and removed together.
 */
#include "ParloCore/store/ModelContext.h"
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/Store.h"
#include "ParloCore/store/TranscriptDraftRecord.h"
#include "StoreTesting.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ParloCore;
using ParloCore::Testing::spinUntil;

namespace {

QStringList termsOf(const QList<DictionaryEntry*>& entries) {
    QStringList terms;
    for (const auto* entry : entries)
        terms.append(entry->term());
    return terms;
}

// The context takes ownership of the session and returns a plain pointer to it. The draft is
// linked before the insert and isn't inserted separately: the context picks it up through the
// session, which deletingASessionDeletesItsDraft confirms by counting drafts.
DictationSessionRecord*
insertSession(ModelContext& context, const QString& literal,
              const QDateTime& expiresAt = QDateTime::currentDateTimeUtc()) {
    auto session = std::make_unique<DictationSessionRecord>(
        SessionOutcome::inserted, DictationSessionRecord::Platform::linux, std::nullopt, 30);
    // Replaces the expiry that the constructor worked out from 30 days, so a test can place a
    // session in the past or the future.
    session->setExpiresAt(expiresAt);
    session->setDraft(new TranscriptDraftRecord(literal, std::nullopt));
    return context.insert(std::move(session));
}

class ModelContextTest : public testing::Test {
protected:
    std::unique_ptr<Store> store_ = Store::openInMemory();
    ModelContext& context_ = store_->mainContext();

    void insertTerms(const QStringList& terms) {
        for (const QString& term : terms)
            context_.insert(std::make_unique<DictionaryEntry>(term));
    }
};

// No save comes before the count and the fetch, so both must take pending inserts into account.
TEST_F(ModelContextTest, fetchesAndCountsSeeUnsavedInserts) {
    insertTerms({QStringLiteral("alpha"), QStringLiteral("beta")});
    EXPECT_TRUE(context_.hasChanges());
    EXPECT_EQ(context_.count<DictionaryEntry>(), 2);
    EXPECT_EQ(termsOf(context_.fetch<DictionaryEntry>()),
              QStringList({QStringLiteral("alpha"), QStringLiteral("beta")}));
    context_.save();
    EXPECT_FALSE(context_.hasChanges());
}

TEST_F(ModelContextTest, fetchesFilterSortAndLimit) {
    insertTerms({QStringLiteral("item10"), QStringLiteral("Item9"), QStringLiteral("apple"),
                 QStringLiteral("Zoo")});
    const QString term = QStringLiteral("term");
    const QString normalized = QStringLiteral("normalizedTerm");
    struct Case {
        const char* name;
        // Filled in the order predicate, sort list, limit; an empty brace leaves that part out.
        FetchDescriptor descriptor;
        QStringList expected;
    };
    // Plain order compares character codes: I (73), Z (90), a (97), i (105), hence Item9, Zoo,
    // apple, item10. Localized order ignores case here and reads digits as numbers, so Item9 comes
    // before item10. Equality is exact: "zoo" matches the normalized field of Zoo but not its
    // term. The quoted text would match all rows if it were pasted into the SQL, so an empty
    // result shows that it is compared as a value.
    const Case cases[] = {
        {"no order is insertion order", {}, {"item10", "Item9", "apple", "Zoo"}},
        {"plain ascending",
         {{}, {SortDescriptor::plain(term)}, {}},
         {"Item9", "Zoo", "apple", "item10"}},
        {"plain descending",
         {{}, {SortDescriptor::plain(term, false)}, {}},
         {"item10", "apple", "Zoo", "Item9"}},
        {"localized",
         {{}, {SortDescriptor::localizedStandard(term)}, {}},
         {"apple", "Item9", "item10", "Zoo"}},
        {"localized with limit",
         {{}, {SortDescriptor::localizedStandard(normalized)}, 2},
         {"apple", "Item9"}},
        {"string equality",
         {Predicate::equals(normalized, QStringLiteral("zoo")), {}, {}},
         {"Zoo"}},
        {"no match", {Predicate::equals(term, QStringLiteral("zoo")), {}, {}}, {}},
        {"injection attempt is a value",
         {Predicate::equals(term, QStringLiteral("x' OR '1'='1")), {}, {}},
         {}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(termsOf(context_.fetch<DictionaryEntry>(each.descriptor)), each.expected)
            << each.name;
    EXPECT_EQ(context_.count<DictionaryEntry>(Predicate::equals(term, QStringLiteral("apple"))), 1);
}

TEST_F(ModelContextTest, fetchesByIdentityAndDate) {
    // One instant serves as the middle for both sessions and as the limit in the predicate. The
    // sessions expire 60 seconds before and after it, so exactly one is earlier, however slowly
    // the test runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto* old = insertSession(context_, QStringLiteral("old"), now.addSecs(-60));
    insertSession(context_, QStringLiteral("new"), now.addSecs(60));
    const auto byId = context_.fetch<DictationSessionRecord>(
        {Predicate::equals(QStringLiteral("id"), old->id()), {}, {}});
    ASSERT_EQ(byId.size(), 1);
    // Compares pointers: a fetch hands back the object that was inserted, not a second copy of the
    // row.
    EXPECT_EQ(byId.first(), old);
    const auto earlier = context_.fetch<DictationSessionRecord>(
        {Predicate::earlierThan(QStringLiteral("expiresAt"), now), {}, {}});
    ASSERT_EQ(earlier.size(), 1);
    EXPECT_EQ(earlier.first()->draft()->literalTranscript(), QStringLiteral("old"));
}

TEST_F(ModelContextTest, aMisnamedFieldIsAProgrammingError) {
    EXPECT_THROW(context_.fetch<DictionaryEntry>(
                     {Predicate::equals(QStringLiteral("nope"), QStringLiteral("x")), {}, {}}),
                 std::invalid_argument);
    // The field exists this time, but it holds text and the value is a QUuid; a mismatch of type
    // is refused just like an unknown name.
    EXPECT_THROW(context_.fetch<DictionaryEntry>(
                     {Predicate::equals(QStringLiteral("term"), QUuid::createUuid()), {}, {}}),
                 std::invalid_argument);
}

TEST_F(ModelContextTest, deletingASessionDeletesItsDraft) {
    auto* session = insertSession(context_, QStringLiteral("text"));
    insertSession(context_, QStringLiteral("kept"));
    // Fetched before the removal, so the draft's own deleted flag can be checked without going
    // through the session's link.
    TranscriptDraftRecord* draft = session->draft();
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->context(), &context_);
    EXPECT_EQ(context_.count<TranscriptDraftRecord>(), 2);
    context_.remove(session);
    // Removed objects stay readable for a while: both flags are read through pointers taken before
    // the removal.
    EXPECT_TRUE(session->isDeleted());
    EXPECT_TRUE(draft->isDeleted());
    EXPECT_EQ(context_.count<DictationSessionRecord>(), 1);
    const auto drafts = context_.fetch<TranscriptDraftRecord>();
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.first()->literalTranscript(), QStringLiteral("kept"));
}

TEST_F(ModelContextTest, deletingADraftLeavesItsSessionWithoutOne) {
    auto* session = insertSession(context_, QStringLiteral("text"));
    // The cascade runs one way. Removing the draft clears the session's link to it, so no dangling
    // pointer is left, and the session stays.
    context_.remove(session->draft());
    EXPECT_EQ(session->draft(), nullptr);
    EXPECT_EQ(context_.count<DictationSessionRecord>(), 1);
}

TEST_F(ModelContextTest, reportsEveryChangeWithItsTypeAndIdentity) {
    struct Seen {
        RecordType type;
        QUuid id;
        RecordChange change;
    };
    std::vector<Seen> seen;
    int saves = 0;
    QObject::connect(&context_, &ModelContext::recordChanged,
                     [&](RecordType type, QUuid id, RecordChange change) {
                         seen.push_back({type, id, change});
                     });
    QObject::connect(&context_, &ModelContext::saved, [&] { ++saves; });
    auto* entry = context_.insert(std::make_unique<DictionaryEntry>(QStringLiteral("a")));
    entry->setTerm(QStringLiteral("b"));
    // Sets the value the field already has, so it must add no event: four calls on the record give
    // three entries in seen.
    entry->setTerm(QStringLiteral("b"));
    context_.remove(entry);
    context_.save();
    // Fatal on a mismatch, because the loop below uses the index into seen for the three expected
    // changes too. No event loop runs before this check, so the signals must arrive during the
    // calls themselves.
    ASSERT_EQ(seen.size(), 3u);
    const RecordChange expected[] = {RecordChange::inserted, RecordChange::updated,
                                     RecordChange::deleted};
    for (std::size_t index = 0; index < seen.size(); ++index) {
        EXPECT_EQ(seen[index].type, RecordType::dictionaryEntry);
        EXPECT_EQ(seen[index].id, entry->id());
        EXPECT_EQ(seen[index].change, expected[index]);
    }
    EXPECT_EQ(saves, 1);
}

class ModelContextFileTest : public testing::Test {
protected:
    // A new folder for each test, deleted together with the fixture.
    QTemporaryDir directory_;
};

TEST_F(ModelContextFileTest, savedRecordsComeBackAsOneObjectPerRow) {
    QUuid sessionId;
    {
        // The enclosing block destroys this store before the next one opens, so what is read below
        // comes from the files and not from objects still in memory.
        auto store = Store::open(directory_.path());
        ModelContext& context = store->mainContext();
        auto* session = insertSession(context, QStringLiteral("literal"));
        session->draft()->setRewrittenText(QStringLiteral("rewritten"));
        sessionId = session->id();
        // Sets the key after the insert, so the save has to write the record's latest state and
        // not the state it was inserted with.
        context.insert(std::make_unique<Settings>())
            ->setPreferredRewritePresetKey(QStringLiteral("polished"));
        context.save();
    }
    auto store = Store::open(directory_.path());
    ModelContext& context = store->mainContext();
    const auto first = context.fetch<DictationSessionRecord>();
    const auto second = context.fetch<DictationSessionRecord>();
    ASSERT_EQ(first.size(), 1);
    // Two fetches of the same row must give the same pointer; otherwise a change made through one
    // object would be missed by the holder of the other.
    EXPECT_EQ(first.first(), second.first());
    EXPECT_EQ(first.first()->id(), sessionId);
    TranscriptDraftRecord* draft = first.first()->draft();
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->rewrittenText(), QStringLiteral("rewritten"));
    EXPECT_EQ(draft->session(), first.first());
    // The draft was first reached through its session. Fetching it by type must find that same
    // object.
    EXPECT_EQ(context.fetch<TranscriptDraftRecord>().first(), draft);
    EXPECT_EQ(context.fetch<Settings>().first()->preferredRewritePresetKey(),
              QStringLiteral("polished"));

    context.remove(first.first());
    context.save();
    EXPECT_EQ(context.count<TranscriptDraftRecord>(), 0);
}

TEST_F(ModelContextFileTest, aCascadeReachesDraftsThatWereNeverLoaded) {
    {
        // Nothing calls save here, so the session reaches the disk because closing the store
        // writes pending changes. The fetch after reopening depends on that.
        auto store = Store::open(directory_.path());
        insertSession(store->mainContext(), QStringLiteral("text"));
    }
    auto store = Store::open(directory_.path());
    ModelContext& context = store->mainContext();
    // Only the session has been fetched from the new store, so the cascade can't rely on a draft
    // object in memory and has to find the stored row.
    context.remove(context.fetch<DictationSessionRecord>().first());
    EXPECT_EQ(context.count<TranscriptDraftRecord>(), 0);
}

TEST_F(ModelContextFileTest, pendingChangesReachTheDiskOnTheirOwn) {
    auto store = Store::open(directory_.path());
    ModelContext& context = store->mainContext();
    // A short delay keeps the test quick. The waits below also let the event loop run, which a
    // timed save needs.
    context.setAutosaveDelay(std::chrono::milliseconds(20));
    auto* entry = context.insert(std::make_unique<DictionaryEntry>(QStringLiteral("auto")));
    ASSERT_TRUE(spinUntil([&] { return !context.hasChanges(); }));
    entry->setTerm(QStringLiteral("changed"));
    // A second round shows that autosave starts again for a change made after an earlier save.
    ASSERT_TRUE(spinUntil([&] { return !context.hasChanges(); }));

    // A second store on the same folder, opened while the first is still open, sees committed data
    // but none of the first context's pending changes.
    auto reader = Store::open(directory_.path());
    const auto entries = reader->mainContext().fetch<DictionaryEntry>();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->term(), QStringLiteral("changed"));
}

} // namespace
