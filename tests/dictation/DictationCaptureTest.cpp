/*
 * Checks the capture half of a dictation: what press, release, cancel and dismiss do to the
 * controller's state, and which calls reach the speech input. Every test builds its own harness,
 * so nothing carries over between them. The hold flags on the fakes keep a start, stop or rewrite
 * open until the test resolves or rejects it, which makes the states in between visible. The
 * length of a hold comes from the manual clock, while levels arrive through Qt's event loop and
 * need it to be pumped.
 */
#include "ControllerHarness.h"

#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

using namespace ParloCore;
using namespace std::chrono_literals;
using Kind = DictationState::Kind;

namespace {

// Gives up after 5 real seconds without reporting an error, so the caller has to check afterwards
// what it was waiting for.
void processEventsUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

// The input calls tell the two endings apart: "stop" asks for the transcript, "cancel" throws the
// capture away.
struct HoldCase {
    std::chrono::milliseconds held;
    Kind finalState;
    QStringList inputCalls;
};

class HoldLength : public testing::TestWithParam<HoldCase> {};

TEST_P(HoldLength, ShortHoldsAreDroppedSilently) {
    ControllerHarness h;
    h.dictate(GetParam().held);
    EXPECT_EQ(h.controller->state().kind, GetParam().finalState);
    EXPECT_EQ(h.input->calls, GetParam().inputCalls);
}

// The harness sets minimumCapture to 0.3 s and the bound is inclusive: 300 ms is transcribed, 299
// ms is cancelled.
INSTANTIATE_TEST_SUITE_P(Capture, HoldLength,
                         testing::Values(HoldCase{300ms, Kind::inserted, {"start", "stop"}},
                                         HoldCase{299ms, Kind::idle, {"start", "cancel"}},
                                         HoldCase{0ms, Kind::idle, {"start", "cancel"}}));

TEST(Capture, PressStartsCaptureWithTheDictionaryTerms) {
    ControllerHarness h;
    h.controller->press();
    // The clock has not moved since the press, so the start time held in the state equals now().
    EXPECT_EQ(h.controller->state(), DictationState::capturing(h.clock->now()));
    EXPECT_EQ(h.input->lastTerms, QStringList{"Alpha"});
    EXPECT_EQ(h.controller->generation(), 1);
}

TEST(Capture, PressIsIgnoredWhileCapturingTranscribingOrRewriting) {
    ControllerHarness h;
    h.input->holdStops = true;
    h.rewriter->holdRewrites = true;
    // With the literal preset the dictation would go from transcribing straight to inserted and
    // never reach rewriting.
    h.defaultPreset = QStringLiteral("polished");

    h.controller->press();
    h.controller->press();
    EXPECT_EQ(h.input->calls, QStringList{"start"});

    h.clock->advance(1s);
    h.controller->release();
    ASSERT_EQ(h.controller->state().kind, Kind::transcribing);
    h.controller->press();
    EXPECT_EQ(h.controller->state().kind, Kind::transcribing);

    h.input->pendingStops.front().resolve(QStringLiteral("hello"));
    ASSERT_EQ(h.controller->state().kind, Kind::rewriting);
    const auto generation = h.controller->generation();
    h.controller->press();
    EXPECT_EQ(h.controller->state().kind, Kind::rewriting);
    // An unchanged generation shows that the press began nothing, which the state kind alone would
    // not prove.
    EXPECT_EQ(h.controller->generation(), generation);
}

TEST(Capture, PressWithoutMicrophoneLeavesEverythingElseAlone) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    h.controller->edit(QStringLiteral("edited"));
    const auto generation = h.controller->generation();
    const QList<float> levels = h.controller->levels();

    // Taken away only now, after a whole dictation has left an edit and a generation behind that
    // the refused press could spoil.
    h.microphone = false;
    h.controller->press();
    EXPECT_EQ(h.controller->state(), DictationState::microphoneNeeded());
    EXPECT_EQ(h.controller->generation(), generation);
    EXPECT_EQ(h.controller->edited(), QStringLiteral("edited"));
    EXPECT_EQ(h.controller->levels(), levels);
    EXPECT_EQ(h.input->calls, (QStringList{"start", "stop"}));
}

TEST(Capture, StartFailureBeforeReleaseFailsAndReleaseDoesNothing) {
    ControllerHarness h;
    h.input->startError = QStringLiteral("No microphone");
    h.controller->press();
    EXPECT_EQ(h.controller->state(),
              DictationState::failed(QStringLiteral("Couldn't start listening: No microphone")));
    // A full second is beyond the minimum, so the missing "stop" or "cancel" is due to the failed
    // state and not to a short hold.
    h.clock->advance(1s);
    h.controller->release();
    EXPECT_EQ(h.input->calls, QStringList{"start"});
    EXPECT_EQ(h.controller->state().kind, Kind::failed);
}

TEST(Capture, StartFailureAfterReleaseIsReportedAsTranscriptionFailure) {
    ControllerHarness h;
    h.input->holdStarts = true;
    h.dictate();
    EXPECT_EQ(h.controller->state().kind, Kind::transcribing);
    // The release came while the start was still open, so its error surfaces as a transcription
    // failure, and an input that never started is not asked to stop.
    h.input->pendingStarts.front().reject(
        std::make_exception_ptr(ServiceError(QStringLiteral("No microphone"))));
    EXPECT_EQ(h.controller->state(),
              DictationState::failed(QStringLiteral("Transcription failed: No microphone")));
    EXPECT_EQ(h.input->calls, QStringList{"start"});
}

TEST(Capture, StopFailureIsReportedAsTranscriptionFailure) {
    ControllerHarness h;
    h.input->stopError = QStringLiteral("Decoder crashed");
    h.dictate();
    EXPECT_EQ(h.controller->state(),
              DictationState::failed(QStringLiteral("Transcription failed: Decoder crashed")));
}

TEST(Capture, EscapeDuringPendingStartCancelsOnlyAfterTheStartEnds) {
    ControllerHarness h;
    h.input->holdStarts = true;
    h.controller->press();
    auto cancelled = h.controller->cancelCapture();
    EXPECT_EQ(h.controller->state(), DictationState::idle());
    EXPECT_EQ(h.input->calls, QStringList{"start"});
    // The state turns idle at once, but the task stays open, because the input is cancelled only
    // when its start has ended.
    EXPECT_FALSE(cancelled.isReady());

    // Even a rejected start is followed by "cancel", and its error is not shown, as the capture it
    // belongs to was given up.
    h.input->pendingStarts.front().reject(
        std::make_exception_ptr(ServiceError(QStringLiteral("late"))));
    EXPECT_EQ(h.controller->state(), DictationState::idle());
    EXPECT_EQ(h.input->calls, (QStringList{"start", "cancel"}));
    EXPECT_TRUE(cancelled.isReady());
}

TEST(Capture, PressAfterAbandonedCaptureWaitsForItsTeardown) {
    ControllerHarness h;
    h.input->holdStarts = true;
    h.controller->press();
    h.controller->cancelCapture();
    h.controller->press();
    EXPECT_EQ(h.controller->state().kind, Kind::capturing);
    // The new capture is shown already, though its own start still waits behind the abandoned one.
    EXPECT_EQ(h.input->calls, QStringList{"start"});

    // Ending the first start frees the chain: "cancel" for the old capture, then "start" for the
    // new one.
    h.input->pendingStarts.front().resolve();
    EXPECT_EQ(h.input->calls, (QStringList{"start", "cancel", "start"}));
}

TEST(Capture, DismissInIdleStillReportsTheState) {
    ControllerHarness h;
    h.controller->dismiss();
    ASSERT_EQ(h.states.size(), 1u);
    EXPECT_EQ(h.states.front(), DictationState::idle());
}

TEST(Capture, PressInPreviewStartsANewCaptureAndRecordsNothing) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    ASSERT_EQ(h.controller->state().kind, Kind::preview);
    h.controller->press();
    EXPECT_EQ(h.controller->state().kind, Kind::capturing);
    EXPECT_TRUE(h.deliveries.empty());
}

TEST(Capture, LevelsArriveDuringCaptureAndAreIgnoredAfterRelease) {
    ControllerHarness h;
    h.input->holdStops = true;
    h.controller->press();
    for (int i = 0; i < 40; ++i) {
        h.input->lastLevelCallback(float(i) / 40.0f);
        // Waits for each level before the next is sent, so all 40 are known to have arrived when
        // the size is checked.
        processEventsUntil([&] {
            const QList<float>& levels = h.controller->levels();
            return !levels.isEmpty() && levels.last() == i / 40.0f;
        });
    }
    // Only the newest 32 levels are kept. Of the 40 sent, 40 - 32 = 8 have dropped out, so the
    // oldest one left is 8/40 and the last is 39/40.
    ASSERT_EQ(h.controller->levels().size(), 32);
    EXPECT_FLOAT_EQ(h.controller->levels().front(), 8 / 40.0f);
    EXPECT_FLOAT_EQ(h.controller->levels().back(), 39 / 40.0f);

    h.clock->advance(1s);
    h.controller->release();
    // Held as a value of its own, so the comparison below would notice a level added after the
    // release.
    const QList<float> kept = h.controller->levels();
    h.input->lastLevelCallback(1.0f);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(h.controller->levels(), kept);
}

TEST(Capture, LevelsAfterAStartFailureAreIgnored) {
    ControllerHarness h;
    h.input->startError = QStringLiteral("busy");
    h.controller->press();
    // The callback was handed over before the start failed, so a level can still come in through
    // it.
    h.input->lastLevelCallback(0.5f);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(h.controller->levels().isEmpty());
}

TEST(States, EqualityComparesCaseAndPayload) {
    const QDateTime t = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(DictationState::idle(), DictationState::idle());
    EXPECT_NE(DictationState::capturing(t), DictationState::capturing(t.addMSecs(1)));
    EXPECT_EQ(DictationState::preview("a"), DictationState::preview("a"));
    EXPECT_NE(DictationState::preview("a"), DictationState::inserted("a"));
}
