/*
 * Checks how deliveries are recorded as sessions with a draft, how an undo marks the latest one,
 * and how sessions are deleted or expire. The recorder asks a callback whether history is on and
 * remembers its last record until that is undone or a delivery goes unrecorded. Tests change
 * enabled_ to switch history off and count the context's saved signal to see which operations
 * save, even when there is nothing to change.
 */
#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/HistoryOperations.h"
#include "ParloCore/store/SessionHistoryRecorder.h"
#include "ParloCore/store/Store.h"
#include "ParloCore/store/TranscriptDraftRecord.h"

#include <gtest/gtest.h>

using namespace ParloCore;

namespace {

// The plain delivery has neither a preset key nor a rewritten text. The other has both, so the two
// cover the optional fields empty and filled.
const Delivery copiedPlain{SessionOutcome::copied, std::nullopt, QStringLiteral("hello there"),
                           std::nullopt};
const Delivery insertedPolished{SessionOutcome::inserted, QStringLiteral("polished"),
                                QStringLiteral("hello there"), QStringLiteral("Hello there.")};

// The recorder's callback reads enabled_ at the time it is called, so a test can turn history off
// between two deliveries. recorder_ is declared last because it uses the members above it.
class HistoryTest : public testing::Test {
protected:
    std::unique_ptr<Store> store_ = Store::openInMemory();
    ModelContext& context_ = store_->mainContext();
    bool enabled_ = true;
    int saves_ = 0;
    SessionHistoryRecorder recorder_{context_, DictationSessionRecord::Platform::linux,
                                     [this] { return enabled_; }};

    // Connected before the test body runs, so saves_ counts each save that the test causes,
    // including those made by record().
    void SetUp() override {
        QObject::connect(&context_, &ModelContext::saved, [this] { ++saves_; });
    }
    QList<DictationSessionRecord*> sessions() { return context_.fetch<DictationSessionRecord>(); }
};

TEST_F(HistoryTest, historyOffStoresNothingAndUndoMarksNothingButSaves) {
    enabled_ = false;
    recorder_.record(insertedPolished);
    recorder_.markLastUndone();
    EXPECT_EQ(context_.count<DictationSessionRecord>(), 0);
    // The single save comes from markLastUndone(), which saves even without a record to mark;
    // record() returned without saving.
    EXPECT_EQ(saves_, 1);
}

TEST_F(HistoryTest, aDeliveryBecomesASessionWithItsDraft) {
    struct Case {
        Delivery delivery;
        QString outcomeRaw;
    };
    const Case cases[] = {{copiedPlain, QStringLiteral("copied")},
                          {insertedPolished, QStringLiteral("inserted")}};
    // Both deliveries go into the same store, so lastRecord() has to move on to the new session
    // each time and two drafts are left at the end.
    for (const Case& each : cases) {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        recorder_.record(each.delivery);
        DictationSessionRecord* session = recorder_.lastRecord();
        ASSERT_NE(session, nullptr);
        EXPECT_FALSE(context_.hasChanges()) << "recording saves";
        EXPECT_EQ(session->outcomeRaw(), each.outcomeRaw);
        EXPECT_EQ(session->platformRaw(), QStringLiteral("Linux"));
        EXPECT_EQ(session->rewritePresetKeyUsed(), each.delivery.rewritePresetKey);
        EXPECT_FALSE(session->wasUndone());
        EXPECT_GE(session->createdAt(), before);
        // A session expires 30 days after it was created, counted from its own creation time and
        // not from the time of this check.
        EXPECT_EQ(session->expiresAt(),
                  DictationSessionRecord::expiryDate(session->createdAt(), 30));
        ASSERT_NE(session->draft(), nullptr);
        EXPECT_EQ(session->draft()->literalTranscript(), each.delivery.literal);
        EXPECT_EQ(session->draft()->rewrittenText(), each.delivery.rewritten);
        EXPECT_EQ(session->draft()->session(), session);
    }
    EXPECT_EQ(context_.count<TranscriptDraftRecord>(), 2);
}

TEST_F(HistoryTest, undoMarksTheLastRecordOnce) {
    recorder_.record(insertedPolished);
    DictationSessionRecord* session = recorder_.lastRecord();
    recorder_.markLastUndone();
    EXPECT_TRUE(session->wasUndone());
    EXPECT_EQ(session->outcomeRaw(), QStringLiteral("inserted"));
    EXPECT_EQ(recorder_.lastRecord(), nullptr);
    // The flag is cleared by hand so that a second marking would show. The recorder has already
    // let go of the record, so the flag stays false.
    session->setWasUndone(false);
    recorder_.markLastUndone();
    EXPECT_FALSE(session->wasUndone());
}

TEST_F(HistoryTest, aDeliveryWithHistoryOffForgetsTheEarlierRecord) {
    recorder_.record(insertedPolished);
    DictationSessionRecord* first = recorder_.lastRecord();
    enabled_ = false;
    // This delivery isn't stored, but it is now the latest one. If the recorder kept the earlier
    // record, the undo would mark a session it has nothing to do with.
    recorder_.record(copiedPlain);
    recorder_.markLastUndone();
    EXPECT_FALSE(first->wasUndone());
    EXPECT_EQ(context_.count<DictationSessionRecord>(), 1);
}

TEST_F(HistoryTest, sweepDeletesOnlyWhatExpiredBeforeNow) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case {
        const char* literal;
        QDateTime expiresAt;
        bool kept;
    };
    // The comparison is strict: a session that expires exactly now is kept, and one that expired a
    // millisecond earlier is deleted.
    const Case cases[] = {
        {"a moment earlier", now.addMSecs(-1), false},
        {"long ago", now.addDays(-40), false},
        {"exactly now", now, true},
        {"later", now.addMSecs(1), true},
    };
    for (const Case& each : cases) {
        recorder_.record({SessionOutcome::copied, std::nullopt, QString::fromLatin1(each.literal),
                          std::nullopt});
        // record() sets its own expiry date, so the one for this case has to be put in afterwards.
        recorder_.lastRecord()->setExpiresAt(each.expiresAt);
    }
    EXPECT_EQ(sweepExpiredHistory(context_, now), 2);
    EXPECT_FALSE(context_.hasChanges());
    // The kept sessions are identified by the text of their drafts, which also shows that the
    // drafts of the deleted ones are gone.
    QStringList kept;
    for (const auto* draft : context_.fetch<TranscriptDraftRecord>())
        kept.append(draft->literalTranscript());
    EXPECT_EQ(kept, QStringList({"exactly now", "later"}));
    EXPECT_EQ(context_.count<DictationSessionRecord>(), 2);
}

TEST_F(HistoryTest, sweepingAnEmptyStoreSaves) {
    // Nothing is deleted, yet the sweep still saves once, so a caller may see the saved signal
    // without any change.
    EXPECT_EQ(sweepExpiredHistory(context_, QDateTime::currentDateTimeUtc()), 0);
    EXPECT_EQ(saves_, 1);
}

TEST_F(HistoryTest, deletingASessionTakesItsDraftAndSaves) {
    recorder_.record(insertedPolished);
    DictationSessionRecord* session = recorder_.lastRecord();
    // Recording has already saved, so only the difference from here on belongs to the deletion.
    const int savesBefore = saves_;
    deleteSessionRecord(*session, context_);
    EXPECT_EQ(saves_, savesBefore + 1);
    EXPECT_EQ(context_.count<DictationSessionRecord>(), 0);
    EXPECT_EQ(context_.count<TranscriptDraftRecord>(), 0);
    EXPECT_EQ(recorder_.lastRecord(), session) << "deleted later by the event loop";
}

} // namespace
