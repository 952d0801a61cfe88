/*
 * Runs a dictation controller over fakes and checks the states it passes through, the text it
 * types and the deliveries it reports. A test sets the fakes' answers and the harness's style and
 * review settings, then drives the controller and reads the results. Without review the text is
 * typed at once; with review, or when typing is blocked or fails, it waits in the preview state
 * for the user's choice. The hold flags park rewrites, insertions and undos in pending lists, so a
 * test decides when and in what order they answer. Time moves through a clock the test advances.
 */
#include "ControllerHarness.h"

#include "ParloCore/dictation/ServiceError.h"

#include <gtest/gtest.h>

using namespace ParloCore;
using namespace std::chrono_literals;
using Kind = DictationState::Kind;

namespace {

// Pending operations are rejected with an exception_ptr. The description ends up behind the
// controller's own prefix: failure("focus lost") is shown as "Insert failed: focus lost".
std::exception_ptr failure(const char* description) {
    return std::make_exception_ptr(ServiceError(QString::fromUtf8(description)));
}

} // namespace

TEST(AutomaticDelivery, LiteralStyleTypesTheTranscriptWithoutAskingTheRewriter) {
    ControllerHarness h;
    h.input->transcript = QStringLiteral("  hello world \n");
    h.dictate();
    // The list is compared whole, so a passing visit to the rewriting state would fail the test
    // even though the end state is the same.
    EXPECT_EQ(h.stateKinds(), (QList<Kind>{Kind::capturing, Kind::transcribing, Kind::inserted}));
    EXPECT_EQ(h.controller->state(), DictationState::inserted("hello world"));
    EXPECT_TRUE(h.rewriter->calls.empty());
    ASSERT_EQ(h.deliveries.size(), 1u);
    // A Delivery holds the outcome, the preset key, the literal transcript and the rewritten text,
    // in that order. With the literal style the key and the rewritten text stay empty.
    EXPECT_EQ(h.deliveries[0],
              (Delivery{SessionOutcome::inserted, std::nullopt, "hello world", std::nullopt}));
    EXPECT_TRUE(h.controller->insertedAutomatically());
}

TEST(AutomaticDelivery, RewriteIsTypedAndTheToastEndsAfterItsDuration) {
    ControllerHarness h;
    h.defaultPreset = QStringLiteral("polished");
    // The padding must be gone both from what is typed and from what is recorded, as the
    // transcript's own padding is in the test above.
    h.rewriter->results["polished"] = QStringLiteral("  Hello, world.  ");
    h.dictate();
    EXPECT_EQ(h.stateKinds(),
              (QList<Kind>{Kind::capturing, Kind::transcribing, Kind::rewriting, Kind::inserted}));
    EXPECT_EQ(h.inserter->inserted, QStringList{"Hello, world."});
    ASSERT_EQ(h.deliveries.size(), 1u);
    EXPECT_EQ(h.deliveries[0], (Delivery{SessionOutcome::inserted, QStringLiteral("polished"),
                                         "hello world", QStringLiteral("Hello, world.")}));
    EXPECT_EQ(h.rewriter->calls.at(0).terms, QStringList{"Alpha"});

    // Pins the edge of the display time: 3999 ms after the insertion the confirmation still shows,
    // and the next millisecond, 4000 in all, ends it.
    h.clock->advance(3999ms);
    EXPECT_EQ(h.controller->state().kind, Kind::inserted);
    h.clock->advance(1ms);
    EXPECT_EQ(h.controller->state(), DictationState::idle());
}

// The flag belongs to one dictation. The second run reports no instant text, so a value left over
// from the first would be caught here.
TEST(AutomaticDelivery, TellsWhenTheTranscriptHoldsOnDeviceTextUntilTheNextDictation) {
    ControllerHarness h;
    h.input->usedInstantText = true;
    h.dictate();
    EXPECT_EQ(h.controller->state(), DictationState::inserted("hello world"));
    EXPECT_TRUE(h.controller->instantTextUsed());
    h.input->usedInstantText = false;
    h.dictate();
    EXPECT_FALSE(h.controller->instantTextUsed());
}

// One way for a rewrite to yield nothing usable: the rewriter reports an error, answers with blank
// text, or is not available at all.
struct FallbackCase {
    const char* name;
    std::optional<QString> error;
    QString result;
    bool available;
};

class RewriteFallback : public testing::TestWithParam<FallbackCase> {};

// Without review nobody is there to choose, so a lost rewrite must not cost the user the
// dictation. The controller types the transcript and switches its preset to literal, leaving no
// failed rewrite and no failed state behind.
TEST_P(RewriteFallback, TypesTheLiteralTranscriptSilently) {
    ControllerHarness h;
    h.defaultPreset = QStringLiteral("polished");
    h.rewriter->error = GetParam().error;
    h.rewriter->results["polished"] = GetParam().result;
    if (!GetParam().available)
        h.rewriter->availabilityValue = RewriteAvailability::unavailable("off");
    h.dictate();
    EXPECT_EQ(h.controller->state(), DictationState::inserted("hello world"));
    EXPECT_EQ(h.controller->preset(), "literal");
    EXPECT_EQ(h.controller->rewrite(), RewriteState::none());
    // The style asked for was polished, but the delivery must not name it, because the text that
    // was typed is the plain transcript.
    EXPECT_FALSE(h.deliveries.at(0).rewritePresetKey);
    EXPECT_FALSE(h.stateKinds().contains(Kind::failed));
}

// The case name becomes the end of the test's name, so it has to be unique and made of letters,
// digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    AutomaticDelivery, RewriteFallback,
    testing::Values(FallbackCase{"failure", QStringLiteral("model gone"), {}, true},
                    FallbackCase{"blank", std::nullopt, QStringLiteral(" \n "), true},
                    FallbackCase{"unavailable", std::nullopt, QStringLiteral("x"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A block is found before anything is typed, so the dictation falls back to review although review
// is off. The preview state carries the transcript while shownText() gives the finished rewrite,
// and no delivery is reported because no text has reached a field.
TEST(AutomaticDelivery, BlockedTypingGoesToReviewWithTheRewriteShown) {
    ControllerHarness h;
    h.defaultPreset = QStringLiteral("polished");
    h.rewriter->results["polished"] = QStringLiteral("Hello, world.");
    h.inserter->block = InsertionBlock::secureField;
    h.dictate();
    EXPECT_EQ(h.controller->state(), DictationState::preview("hello world"));
    EXPECT_EQ(h.controller->shownText(), QStringLiteral("Hello, world."));
    EXPECT_TRUE(h.inserter->inserted.isEmpty());
    EXPECT_TRUE(h.deliveries.empty());
}

// Unlike a block, this is an attempt to type that fails. The text is kept for review together with
// the reason, and again nothing counts as delivered.
TEST(AutomaticDelivery, TypingFailureGoesToReviewWithTheError) {
    ControllerHarness h;
    h.inserter->insertError = QStringLiteral("X server gone");
    h.dictate();
    EXPECT_EQ(h.controller->state(), DictationState::preview("hello world"));
    EXPECT_EQ(h.controller->insertionError(), QStringLiteral("Insert failed: X server gone"));
    EXPECT_TRUE(h.deliveries.empty());
}

TEST(AutomaticDelivery, BlankTranscriptFails) {
    ControllerHarness h;
    // U+3000 is the ideographic space, so the check for a blank transcript has to cover Unicode
    // white space and not only the ASCII kind.
    h.input->transcript = QStringLiteral(" \t\n\u3000");
    h.dictate();
    EXPECT_EQ(h.controller->state(), DictationState::failed("Didn't catch anything."));
}

// The confirmation's timer runs for 4 s, and both halves advance 5 s. If undo() or press() left it
// live, it would fire in the middle of the new capture and end it. The press after undo() matters:
// in the idle state a stray timer would go unnoticed.
TEST(AutomaticDelivery, DisplayTimerIsNeutralisedByUndoAndByANewPress) {
    ControllerHarness undone;
    undone.dictate();
    undone.controller->undo();
    EXPECT_EQ(undone.controller->state(), DictationState::idle());
    EXPECT_EQ(undone.undoneCount, 1);
    undone.controller->press();
    undone.clock->advance(5s);
    EXPECT_EQ(undone.controller->state().kind, Kind::capturing);

    ControllerHarness pressed;
    pressed.dictate();
    pressed.controller->press();
    pressed.clock->advance(5s);
    EXPECT_EQ(pressed.controller->state().kind, Kind::capturing);
}

TEST(Review, DefaultStyleIsAppliedAtOnce) {
    ControllerHarness h;
    h.review = true;
    h.defaultPreset = QStringLiteral("concise");
    // Holding the rewrite makes the time in between visible: the card is already in preview with
    // the transcript while the rewrite is still running.
    h.rewriter->holdRewrites = true;
    h.dictate();
    EXPECT_EQ(h.controller->state(), DictationState::preview("hello world"));
    EXPECT_EQ(h.controller->rewrite(), RewriteState::rewriting());
    EXPECT_EQ(h.controller->preset(), "concise");
    h.rewriter->pendingRewrites.front().resolve(QStringLiteral(" Hi. "));
    EXPECT_EQ(h.controller->rewrite(), RewriteState::done("Hi."));
    EXPECT_EQ(h.controller->shownText(), QStringLiteral("Hi."));
}

// The two rewrites are answered in reverse order. The later request, concise, finishes first and
// is shown; the answer to the earlier one, polished, then arrives late and has to be dropped, or
// the card would show a style the user has left.
TEST(Review, OnlyTheNewestRestyleIsShown) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    // Set after dictate(), which asks for no rewrite in the literal style, so the pending list
    // holds just the two restyles.
    h.rewriter->holdRewrites = true;
    h.controller->choosePreset(QStringLiteral("polished"));
    h.controller->choosePreset(QStringLiteral("concise"));
    EXPECT_EQ(h.savedPresets, (QStringList{"polished", "concise"}));
    ASSERT_EQ(h.rewriter->pendingRewrites.size(), 2u);
    // A restyle works from the transcript, not from the outcome of another style.
    EXPECT_EQ(h.rewriter->calls.at(1).text, "hello world");

    h.rewriter->pendingRewrites.at(1).resolve(QStringLiteral("Concise."));
    h.rewriter->pendingRewrites.at(0).resolve(QStringLiteral("Polished."));
    EXPECT_EQ(h.controller->preset(), "concise");
    EXPECT_EQ(h.controller->rewrite(), RewriteState::done("Concise."));
}

struct RestyleCase {
    const char* name;
    std::optional<QString> error;
    QString result;
    RewriteState expected;
};

class RestyleOutcome : public testing::TestWithParam<RestyleCase> {};

// In review a failed restyle is shown to the user, where automatic delivery would fall back
// silently. The message stands as the rewriter gave it, without a prefix such as "Insert failed:",
// and the card stays open so that another style can be tried.
TEST_P(RestyleOutcome, FailuresAreShownWithoutPrefix) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    // The error is set only now, so the dictation itself has gone through and just the restyle
    // meets it.
    h.rewriter->error = GetParam().error;
    h.rewriter->results["polished"] = GetParam().result;
    h.controller->choosePreset(QStringLiteral("polished"));
    EXPECT_EQ(h.controller->rewrite(), GetParam().expected);
    EXPECT_EQ(h.controller->state().kind, Kind::preview);
}

INSTANTIATE_TEST_SUITE_P(
    Review, RestyleOutcome,
    testing::Values(
        RestyleCase{"done", std::nullopt, QStringLiteral("Fine."), RewriteState::done("Fine.")},
        RestyleCase{"blank", std::nullopt, QStringLiteral("  "),
                    RewriteState::failed("The rewrite came back empty.")},
        RestyleCase{
            "error", QStringLiteral("Model vanished"), {}, RewriteState::failed("Model vanished")}),
    [](const auto& info) { return std::string(info.param.name); });

// A retry that finds the model gone returns the card to the literal style. The edit "mine" is
// dropped along with the rewrite, so the transcript shows again.
TEST(Review, LiteralOrUnavailableModelDropsTheRewriteAndTheEdit) {
    ControllerHarness h;
    h.review = true;
    h.defaultPreset = QStringLiteral("polished");
    h.dictate();
    h.controller->edit(QStringLiteral("mine"));
    h.rewriter->availabilityValue = RewriteAvailability::unavailable("off");
    h.controller->retryRewrite();
    EXPECT_EQ(h.controller->preset(), "literal");
    EXPECT_EQ(h.controller->rewrite(), RewriteState::none());
    EXPECT_FALSE(h.controller->edited());
    EXPECT_EQ(h.controller->shownText(), QStringLiteral("hello world"));
}

// A blank edit is ignored and does not empty the card: the rewrite stays and edited() remains
// false. An edit with text replaces it, trimmed at both ends.
TEST(Review, BlankEditKeepsTheShownText) {
    ControllerHarness h;
    h.review = true;
    h.defaultPreset = QStringLiteral("polished");
    h.rewriter->results["polished"] = QStringLiteral("Hello.");
    h.dictate();
    h.controller->edit(QStringLiteral("  \n "));
    EXPECT_FALSE(h.controller->edited());
    EXPECT_EQ(h.controller->shownText(), QStringLiteral("Hello."));
    h.controller->edit(QStringLiteral(" Mine. "));
    EXPECT_EQ(h.controller->shownText(), QStringLiteral("Mine."));
}

// copy() already records the delivery, so the insert() that follows types the text but adds no
// second entry. Undo then takes back the typing only: the dictation was delivered by copying, so
// the undone callback must not run.
TEST(Review, CopyThenInsertThenUndoRecordsOneCopiedDelivery) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    h.controller->copy();
    h.controller->insert();
    EXPECT_EQ(h.controller->state(), DictationState::inserted("hello world"));
    EXPECT_FALSE(h.controller->insertedAutomatically());
    h.controller->undo();
    EXPECT_EQ(h.controller->state(), DictationState::idle());
    EXPECT_EQ(h.copied, QStringList{"hello world"});
    ASSERT_EQ(h.deliveries.size(), 1u);
    EXPECT_EQ(h.deliveries[0].outcome, SessionOutcome::copied);
    EXPECT_EQ(h.undoneCount, 0);
}

// The card falls back to the transcript when the rewrite fails, so the copy names neither a preset
// nor a rewritten text, although polished was asked for.
TEST(Review, CopyAfterAFailedRewriteCarriesNoRewrite) {
    ControllerHarness h;
    h.review = true;
    h.defaultPreset = QStringLiteral("polished");
    h.rewriter->error = QStringLiteral("no");
    h.dictate();
    h.controller->copy();
    EXPECT_EQ(h.deliveries.at(0),
              (Delivery{SessionOutcome::copied, std::nullopt, "hello world", std::nullopt}));
}

// An edit by hand is stored as the rewritten text with no preset key, beside the transcript as it
// was heard. Advancing 10 s after the undo shows that nothing left over changes the idle state.
TEST(Review, InsertThenUndoCallsOnUndoneOnce) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    h.controller->edit(QStringLiteral("Edited text"));
    h.controller->insert();
    EXPECT_EQ(h.inserter->inserted, QStringList{"Edited text"});
    EXPECT_EQ(h.deliveries.at(0),
              (Delivery{SessionOutcome::inserted, std::nullopt, "hello world", "Edited text"}));
    h.controller->undo();
    EXPECT_EQ(h.undoneCount, 1);
    EXPECT_EQ(h.controller->state(), DictationState::idle());
    h.clock->advance(10s);
    EXPECT_EQ(h.controller->state(), DictationState::idle());
}

// The undone callback may run only when all of the text is gone. If the inserter refuses or stops
// halfway, the user is told which of the two happened and the count stays 0.
TEST(Review, UndoThatRemovesNotAllOfTheTextFailsWithWhatHappened) {
    const std::pair<UndoOutcome, const char*> cases[] = {
        {UndoOutcome::refused, "Can't undo: the cursor has moved since the insertion."},
        {UndoOutcome::incomplete, "Undo stopped early: part of the inserted text is still there."},
    };
    for (const auto& [outcome, message] : cases) {
        ControllerHarness h;
        h.inserter->undoOutcome = outcome;
        h.dictate();
        h.controller->undo();
        EXPECT_EQ(h.controller->state(), DictationState::failed(message));
        EXPECT_EQ(h.undoneCount, 0) << message;
    }
}

// Refusals come before typing starts, so neither the finished nor the pending list grows and the
// card stays open with the reason. Once unblocked, a second insert() during the first is ignored,
// and a rejection ends the inserting state so that the user can try again.
TEST(Review, InsertIsRefusedWhileBlockedOrAlreadyInserting) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    const std::pair<InsertionBlock, const char*> refusals[] = {
        {InsertionBlock::noFocusedField, "Insert failed: no text field is focused"},
        {InsertionBlock::secureField, "Insert failed: the focused field is a password field"},
        {InsertionBlock::accessibilityMissing,
         "Insert failed: Parlo has no Accessibility permission"},
    };
    for (const auto& [block, message] : refusals) {
        h.inserter->block = block;
        h.controller->insert();
        EXPECT_TRUE(h.inserter->inserted.isEmpty());
        EXPECT_TRUE(h.inserter->pendingInserts.empty());
        EXPECT_EQ(h.controller->insertionError(), QString::fromUtf8(message));
        EXPECT_EQ(h.controller->state().kind, Kind::preview);
    }

    h.inserter->block.reset();
    h.inserter->holdInserts = true;
    h.controller->insert();
    h.controller->insert();
    EXPECT_EQ(h.inserter->pendingInserts.size(), 1u);
    EXPECT_TRUE(h.controller->isInserting());
    h.inserter->pendingInserts.front().reject(failure("focus lost"));
    EXPECT_EQ(h.controller->state().kind, Kind::preview);
    EXPECT_EQ(h.controller->insertionError(), QStringLiteral("Insert failed: focus lost"));
    EXPECT_FALSE(h.controller->isInserting());
}

// The text of the first dictation did reach the field, so it must be recorded even though the user
// has moved on. Its answer must not pull the controller out of the new capture into the inserted
// state.
TEST(LateAnswers, InsertFinishingAfterANewPressKeepsTheNewCaptureAndRecordsTheText) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    h.inserter->holdInserts = true;
    h.controller->insert();
    h.controller->press();
    ASSERT_EQ(h.controller->state().kind, Kind::capturing);

    h.inserter->pendingInserts.front().resolve();
    EXPECT_EQ(h.controller->state().kind, Kind::capturing);
    ASSERT_EQ(h.deliveries.size(), 1u);
    EXPECT_EQ(h.deliveries[0].outcome, SessionOutcome::inserted);
    EXPECT_EQ(h.deliveries[0].literal, "hello world");

    // The new dictation still records its own delivery.
    h.inserter->holdInserts = false;
    // A press let go at once ends in nothing, so the clock moves on before the release to make
    // this a real hold.
    h.clock->advance(1s);
    h.controller->release();
    EXPECT_EQ(h.controller->state().kind, Kind::preview);
    h.controller->copy();
    EXPECT_EQ(h.deliveries.size(), 2u);
}

// Two texts typed at the same time could mix in the field. The second dictation therefore stays in
// transcribing with its insertion not yet started, and goes ahead when the first ends, whether
// that succeeded or failed.
TEST(LateAnswers, ADictationDuringTypingFromReviewIsTypedOnlyOnceThatTypingEnds) {
    for (const bool firstFails : {false, true}) {
        ControllerHarness h;
        h.review = true;
        h.dictate();
        h.inserter->holdInserts = true;
        h.controller->insert();
        h.review = false;
        h.input->transcript = QStringLiteral("second words");
        h.dictate();
        EXPECT_EQ(h.inserter->pendingInserts.size(), 1u) << "the second waits, " << firstFails;
        EXPECT_EQ(h.controller->state().kind, Kind::transcribing) << firstFails;

        // Lifted before the first insertion is settled, so that the waiting one completes as soon
        // as it starts.
        h.inserter->holdInserts = false;
        if (firstFails)
            h.inserter->pendingInserts.front().reject(failure("gone"));
        else
            h.inserter->pendingInserts.front().resolve();
        const QStringList typed{QStringLiteral("hello world"), QStringLiteral("second words")};
        EXPECT_EQ(h.inserter->inserted, firstFails ? typed.mid(1) : typed) << firstFails;
        EXPECT_EQ(h.controller->state(), DictationState::inserted(QStringLiteral("second words")))
            << firstFails;
        EXPECT_FALSE(h.controller->isInserting());
    }
}

// The error belongs to a card that is no longer shown, so it is dropped and not attached to the
// new capture.
TEST(LateAnswers, FailedInsertAfterANewPressLeavesTheNewCaptureAlone) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    h.inserter->holdInserts = true;
    h.controller->insert();
    h.controller->press();
    h.inserter->pendingInserts.front().reject(failure("gone"));
    EXPECT_EQ(h.controller->state().kind, Kind::capturing);
    EXPECT_FALSE(h.controller->insertionError());
}

// The state stays inserted until the inserter answers, so a second click gets through to the
// controller. It must not reach the inserter, which could then delete text the user had before.
TEST(LateAnswers, ASecondUndoWhileTheFirstWorksIsIgnored) {
    ControllerHarness h;
    h.dictate();
    h.inserter->holdUndos = true;
    h.controller->undo();
    h.controller->undo();
    EXPECT_EQ(h.inserter->undoCalls, 1);
    EXPECT_EQ(h.controller->state().kind, Kind::inserted);
    h.inserter->pendingUndos.front().resolve(UndoOutcome::removed);
    EXPECT_EQ(h.controller->state(), DictationState::idle());
    EXPECT_EQ(h.undoneCount, 1);
}

// A late answer still counts for the record: a removal runs the undone callback once. Neither
// answer may change the state, so a refusal does not turn the new capture into a failure.
TEST(LateAnswers, UndoAnsweringAfterANewPressDoesNotTouchTheNewCapture) {
    for (const bool removed : {true, false}) {
        ControllerHarness h;
        h.dictate();
        h.inserter->holdUndos = true;
        h.controller->undo();
        h.controller->press();
        h.inserter->pendingUndos.front().resolve(removed ? UndoOutcome::removed
                                                         : UndoOutcome::refused);
        EXPECT_EQ(h.controller->state().kind, Kind::capturing) << removed;
        EXPECT_EQ(h.undoneCount, removed ? 1 : 0);
    }
}

// The kept text follows the card from transcript to rewrite to edit, and outlives dismissal and a
// cancelled capture.
TEST(LastDictation, KeepsWhatTheCardLastShowedThroughADismissalAndANewCapture) {
    ControllerHarness h;
    EXPECT_FALSE(h.controller->lastText());
    h.review = true;
    h.rewriter->results["polished"] = QStringLiteral("Hello, world.");
    h.dictate();
    EXPECT_EQ(h.controller->lastText(), QStringLiteral("hello world"));
    h.controller->choosePreset(QStringLiteral("polished"));
    EXPECT_EQ(h.controller->lastText(), QStringLiteral("Hello, world."));
    h.controller->edit(QStringLiteral("Hello there, world."));
    h.controller->dismiss();
    EXPECT_EQ(h.controller->lastText(), QStringLiteral("Hello there, world."));
    EXPECT_TRUE(h.deliveries.empty()) << "a dismissed dictation reached the history";

    // A new press replaces the card; the text stays until the new dictation has its own.
    h.controller->press();
    EXPECT_EQ(h.controller->lastText(), QStringLiteral("Hello there, world."));
    h.controller->cancelCapture();
    EXPECT_EQ(h.controller->lastText(), QStringLiteral("Hello there, world."));
    h.input->transcript = QStringLiteral("second thought");
    // In the literal style the new dictation shows its own transcript, not the prepared polished
    // answer.
    h.defaultPreset = QStringLiteral("literal");
    h.dictate();
    EXPECT_EQ(h.controller->lastText(), QStringLiteral("second thought"));
}

// After "and then" the typed text gets a joining space in front. That space suits this one caret,
// so the kept text goes without it.
TEST(LastDictation, AnAutomaticInsertionKeepsTheTextAsDictatedNotAsFitted) {
    ControllerHarness h;
    h.inserter->caretText = QStringLiteral("and then");
    h.dictate();
    EXPECT_EQ(h.inserter->inserted, QStringList{" hello world"});
    EXPECT_EQ(h.controller->lastText(), QStringLiteral("hello world"));
}
