/*
 * Checks how AccurateTranscript::finish combines the transcriber's answers with the instant texts
 * when answers come out of order, fail or miss the time bound. HeldTranscriber parks each request
 * on a Deferred, so the test decides when and how a segment is answered. FinishWatch awaits finish
 * in a coroutine and has a result only once that returns. The manual clock replaces real waiting,
 * and its sleeper count shows whether the timer for the bound is still pending.
 */
#include "ParloCore/dictation/AccurateTranscript.h"
#include "ParloCore/dictation/ServiceError.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using ParloCore::AccurateTranscript;
using ParloCore::Deferred;

namespace {

// A transcriber whose answers the test gives, one per segment, in the order they were sent.
class HeldTranscriber final : public ParloCore::SegmentTranscriber {
public:
    QCoro::Task<QString> transcribe(QByteArray, QString, QStringList) override {
        Deferred<QString> answer;
        // The stored copy and the one awaited below share one outcome, so resolving the entry in
        // the vector resumes this coroutine.
        answers.push_back(answer);
        QString text = co_await answer;
        co_return text;
    }

    std::vector<Deferred<QString>> answers;
};

// Runs `finish` and keeps its result once it returns.
struct FinishWatch {
    std::optional<AccurateTranscript::Result> result;

    QCoro::Task<> watch(AccurateTranscript& transcript, std::chrono::milliseconds bound) {
        AccurateTranscript::Result finished = co_await transcript.finish(bound);
        result = finished;
    }
};

class AccurateTranscriptBoundTest : public ::testing::Test {
protected:
    HeldTranscriber transcriber;
    ParloTesting::ManualClock clock;
    // Comes after transcriber and clock because its initialiser uses both, and members are
    // initialised in the order of their declaration.
    AccurateTranscript transcript{transcriber, clock, QStringLiteral("en-US"), {}};
    FinishWatch finish;
};

TEST_F(AccurateTranscriptBoundTest, AnsweredSegmentsLeaveNoTimerBehind) {
    transcript.addSegment(QByteArray("one"), QStringLiteral("won"));
    transcript.addSegment(QByteArray("two"), QStringLiteral("too"));
    auto running = finish.watch(transcript, 2000ms);
    EXPECT_EQ(clock.sleeperCount(), 1u);
    // Answered in reverse: one answer must not end the wait, and the text must still follow the
    // order of the segments.
    transcriber.answers[1].resolve(QStringLiteral("Two."));
    EXPECT_FALSE(finish.result);
    transcriber.answers[0].resolve(QStringLiteral("One."));
    ASSERT_TRUE(finish.result);
    EXPECT_EQ(finish.result->text, QStringLiteral("One. Two."));
    EXPECT_FALSE(finish.result->usedInstantText);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST_F(AccurateTranscriptBoundTest, SegmentsUnansweredAtTheBoundGiveTheirInstantText) {
    transcript.addSegment(QByteArray("one"), QStringLiteral("won"));
    transcript.addSegment(QByteArray("two"), QStringLiteral("too"));
    transcript.addSegment(QByteArray("three"), QStringLiteral("three"));
    auto running = finish.watch(transcript, 2000ms);
    transcriber.answers[0].resolve(QStringLiteral("One."));
    transcriber.answers[1].reject(
        std::make_exception_ptr(ParloCore::ServiceError(QStringLiteral("no server"))));
    // One segment is answered, one rejected and one still open, so finish has to wait out the
    // bound, which 1999 + 1 ms reaches exactly.
    clock.advance(1999ms);
    EXPECT_FALSE(finish.result);
    clock.advance(1ms);
    ASSERT_TRUE(finish.result);
    EXPECT_EQ(finish.result->text, QStringLiteral("One. too three"));
    EXPECT_TRUE(finish.result->usedInstantText);
    EXPECT_EQ(clock.sleeperCount(), 0u);
    transcriber.answers[2].resolve(QStringLiteral("Three."));
}

// The last segment is sent before the instant recogniser's final pass has its text.
TEST_F(AccurateTranscriptBoundTest, ASegmentSentBeforeItsInstantTextFallsBackToThatText) {
    transcript.addSegment(QByteArray("one"));
    ASSERT_EQ(transcriber.answers.size(), 1u) << "sent at once";
    transcript.setLastSegmentInstantText(QStringLiteral("won"));
    auto running = finish.watch(transcript, 2000ms);
    // The clock is not advanced here: with its only segment rejected, finish has nothing left to
    // wait for.
    transcriber.answers[0].reject(
        std::make_exception_ptr(ParloCore::ServiceError(QStringLiteral("no server"))));
    ASSERT_TRUE(finish.result);
    EXPECT_EQ(finish.result->text, QStringLiteral("won"));
    EXPECT_TRUE(finish.result->usedInstantText);
}

} // namespace
