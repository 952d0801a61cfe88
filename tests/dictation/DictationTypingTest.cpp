/*
 * Checks the text that goes into the user's field and how it differs from what is shown and
 * recorded. Control characters are stripped from transcripts, rewrites and edits before use, and
 * the text is fitted to the words before the caret only when it is typed. The later tests hold an
 * insertion open or stop it partway, to show that text is not typed twice and that the record
 * matches what was typed.
 */
#include "ControllerHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ParloCore;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Kind = DictationState::Kind;

namespace {

// Up-arrow and Return in a terminal, a right-to-left override, ^C: none of it may be typed.
const QString hostile = u"\x1b[Aok\u202E then\x03\r"_s;
// Only the control characters go. The escape character is dropped but the "[A" behind it stays,
// being ordinary text that does nothing without it; the override, ^C and the carriage return
// vanish.
const QString cleaned = u"[Aok then"_s;

TEST(UntrustedText, TranscriptIsCleanedBeforeItIsTypedAndRecorded) {
    ControllerHarness h;
    h.input->transcript = hostile;
    h.dictate();
    EXPECT_EQ(h.inserter->inserted, QStringList{cleaned});
    EXPECT_EQ(h.controller->state(), DictationState::inserted(cleaned));
    EXPECT_EQ(h.deliveries.at(0),
              (Delivery{SessionOutcome::inserted, std::nullopt, cleaned, std::nullopt}));
}

// Both paths need the check, since automatic delivery types the rewrite straight away while review
// first puts it on the card.
TEST(UntrustedText, RewritesAreCleanedWithAndWithoutReview) {
    ControllerHarness automatic;
    automatic.defaultPreset = u"polished"_s;
    automatic.rewriter->results["polished"] = hostile;
    automatic.dictate();
    EXPECT_EQ(automatic.inserter->inserted, QStringList{cleaned});
    EXPECT_EQ(automatic.deliveries.at(0).rewritten, cleaned);

    ControllerHarness reviewed;
    reviewed.review = true;
    reviewed.defaultPreset = u"polished"_s;
    reviewed.rewriter->results["polished"] = hostile;
    reviewed.dictate();
    EXPECT_EQ(reviewed.controller->rewrite(), RewriteState::done(cleaned));
    EXPECT_EQ(reviewed.controller->shownText(), cleaned);
}

// Emptiness has to be judged after stripping. These rewrites are not blank as they arrive, but
// nothing is left of them, so automatic delivery types the transcript and review reports an empty
// rewrite.
TEST(UntrustedText, ARewriteOfNothingButControlsCountsAsEmpty) {
    ControllerHarness automatic;
    automatic.defaultPreset = u"polished"_s;
    automatic.rewriter->results["polished"] = u"\x1b\r\x04"_s;
    automatic.dictate();
    EXPECT_EQ(automatic.inserter->inserted, QStringList{"hello world"});

    ControllerHarness reviewed;
    reviewed.review = true;
    reviewed.defaultPreset = u"polished"_s;
    reviewed.rewriter->results["polished"] = u"\u202E\x1b"_s;
    reviewed.dictate();
    EXPECT_EQ(reviewed.controller->rewrite(), RewriteState::failed("The rewrite came back empty."));
}

// Stripping happens on edit() and not first on insert(), so the user sees just what will be typed
// and recorded.
TEST(UntrustedText, EditIsCleanedBeforeReviewShowsIt) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    h.controller->edit(hostile);
    EXPECT_EQ(h.controller->shownText(), cleaned);
    h.controller->insert();
    EXPECT_EQ(h.inserter->inserted, QStringList{cleaned});
    EXPECT_EQ(h.deliveries.at(0).rewritten, cleaned);
}

// "how about" does not end a sentence, so "He was late." gets a leading space and a small h. The
// inserted state holds this fitted text, while the fitting does not count as a rewrite in the
// delivery.
TEST(CaretJoin, AutomaticInsertionContinuesTheSentenceBeforeTheCaret) {
    ControllerHarness h;
    h.input->transcript = u"He was late."_s;
    h.inserter->caretText = u"how about"_s;
    h.dictate();
    EXPECT_EQ(h.inserter->inserted, QStringList{" he was late."});
    EXPECT_EQ(h.controller->state(), DictationState::inserted(" he was late."));
    // History keeps the dictation as it was said; undo takes back what was typed.
    EXPECT_EQ(h.deliveries.at(0).literal, "He was late.");
    EXPECT_FALSE(h.deliveries.at(0).rewritten);
}

TEST(CaretJoin, ReviewShowsTheTextAsDictatedAndTypesItFittedToTheCaretOfTheMoment) {
    ControllerHarness h;
    h.review = true;
    h.input->transcript = u"He was late."_s;
    h.inserter->caretText = u"Fine."_s;
    h.dictate();
    EXPECT_EQ(h.controller->shownText(), u"He was late."_s);
    h.controller->copy();
    EXPECT_EQ(h.copied, QStringList{"He was late."});

    // The caret moves from behind "Fine." to behind "and then" while the card is open. Fitting at
    // the time of dictation would have used the wrong neighbour.
    h.inserter->caretText = u"and then"_s;
    h.controller->insert();
    EXPECT_EQ(h.inserter->inserted, QStringList{" he was late."});
    EXPECT_EQ(h.controller->state(), DictationState::inserted(" he was late."));
    // This delivery was recorded by copy(), before the text was fitted for typing.
    EXPECT_EQ(h.deliveries.at(0).literal, "He was late.");
    EXPECT_FALSE(h.deliveries.at(0).rewritten);
}

// The editor opens on the shown text: a fitted one would come back as the user's own edit.
TEST(CaretJoin, AnEditOfTheShownTextStoresWhatWasDictated) {
    ControllerHarness h;
    h.review = true;
    h.defaultPreset = u"polished"_s;
    h.rewriter->results["polished"] = u"He was late again."_s;
    h.input->transcript = u"He was late."_s;
    h.inserter->caretText = u"and then"_s;
    h.dictate();
    EXPECT_EQ(h.controller->shownText(), u"He was late again."_s);
    // Hands the shown text back unchanged, as opening and closing the editor would. It is fitted
    // again for typing, yet the record keeps the capital and has no leading space.
    h.controller->edit(*h.controller->shownText());
    h.controller->insert();
    EXPECT_EQ(h.inserter->inserted, QStringList{" he was late again."});
    EXPECT_EQ(h.deliveries.at(0).literal, "He was late.");
    EXPECT_EQ(h.deliveries.at(0).rewritten, u"He was late again."_s);
}

TEST(CaretJoin, UnknownCaretLeavesTheTextAsItIs) {
    ControllerHarness h;
    h.review = true;
    h.input->transcript = u"He was late."_s;
    h.dictate();
    EXPECT_EQ(h.controller->shownText(), u"He was late."_s);
}

// While typing runs, a restyle, retry or edit has no effect: no rewrite is requested, no preset
// saved, and the shown text stays. Otherwise the card could differ from the text already on its
// way.
TEST(DoubleInsertion, RestyleRetryAndEditWaitUntilTheInsertionFromReviewEnds) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    h.inserter->holdInserts = true;
    h.controller->insert();
    h.controller->choosePreset(u"polished"_s);
    h.controller->retryRewrite();
    h.controller->edit(u"something else"_s);
    EXPECT_TRUE(h.rewriter->calls.empty());
    EXPECT_TRUE(h.savedPresets.isEmpty());
    EXPECT_EQ(h.controller->shownText(), u"hello world"_s);

    h.inserter->pendingInserts.front().resolve();
    EXPECT_EQ(h.controller->state(), DictationState::inserted("hello world"));
    h.inserter->holdInserts = false;
    // The dictation is already inserted, so this call must do nothing. The settled insertion stays
    // in the pending list, which is why the size remains 1.
    h.controller->insert();
    EXPECT_EQ(h.inserter->inserted, QStringList{"hello world"});
    EXPECT_EQ(h.inserter->pendingInserts.size(), 1u);
    EXPECT_EQ(h.deliveries.size(), 1u);
}

// The transcript was on the card when insert() was called, so that is what gets typed. The rewrite
// arriving before the typing ends must not appear in the delivery.
TEST(DoubleInsertion, ARewriteFinishingDuringTheInsertionDoesNotChangeWhatIsRecorded) {
    ControllerHarness h;
    h.review = true;
    h.defaultPreset = u"polished"_s;
    h.rewriter->holdRewrites = true;
    h.dictate();
    h.inserter->holdInserts = true;
    h.controller->insert();
    h.rewriter->pendingRewrites.front().resolve(u"Hello, world."_s);
    h.inserter->pendingInserts.front().resolve();
    EXPECT_EQ(h.controller->state(), DictationState::inserted("hello world"));
    ASSERT_EQ(h.deliveries.size(), 1u);
    EXPECT_EQ(h.deliveries[0],
              (Delivery{SessionOutcome::inserted, std::nullopt, "hello world", std::nullopt}));
}

// "hello world" has 11 characters, and stopAfter = 5 lets "hello" through.
const QString focusMovedNote = u"Typing stopped after 5 of 11 characters: the focus moved to "
                               u"another field. Undo removes what was typed."_s;

// Text that stopped partway still counts as inserted, with a note and not an error. The state
// holds "hello", the part undo has to remove; the delivery keeps the full transcript and stores
// the typed part as the rewritten text. A second insert() is ignored, as it would type "hello"
// again.
TEST(PartialInsertion, WhatWasTypedIsTheInsertionAndIsNotTypedAgain) {
    ControllerHarness h;
    h.review = true;
    h.dictate();
    h.inserter->stop = InsertionStop::focusMoved;
    h.inserter->stopAfter = 5;
    h.controller->insert();
    EXPECT_EQ(h.controller->state(), DictationState::inserted("hello"));
    EXPECT_EQ(h.controller->insertionNote(), focusMovedNote);
    EXPECT_FALSE(h.controller->insertionError());
    ASSERT_EQ(h.deliveries.size(), 1u);
    EXPECT_EQ(h.deliveries[0],
              (Delivery{SessionOutcome::inserted, std::nullopt, "hello world", "hello"}));

    h.controller->insert();
    EXPECT_EQ(h.inserter->inserted, QStringList{"hello"});
    h.controller->undo();
    EXPECT_EQ(h.undoneCount, 1);
    EXPECT_EQ(h.controller->state(), DictationState::idle());
}

// The note offers Undo, so the confirmation must not close by itself. It is reported as not
// automatic even though review is off, and it outlasts the usual 4 s; the next press clears the
// note.
TEST(PartialInsertion, AutomaticInsertionKeepsItsConfirmationOpen) {
    ControllerHarness h;
    h.inserter->stop = InsertionStop::focusMoved;
    h.inserter->stopAfter = 5;
    h.dictate();
    EXPECT_EQ(h.controller->state(), DictationState::inserted("hello"));
    EXPECT_FALSE(h.controller->insertedAutomatically());
    EXPECT_EQ(h.controller->insertionNote(), focusMovedNote);
    h.clock->advance(10s);
    EXPECT_EQ(h.controller->state().kind, Kind::inserted);

    h.controller->press();
    EXPECT_FALSE(h.controller->insertionNote());
}

TEST(PartialInsertion, HistoryKeepsTheTypedPartWithoutTheSpaceThatJoinedIt) {
    ControllerHarness h;
    h.inserter->caretText = u"so"_s;
    h.inserter->stop = InsertionStop::modifierHeld;
    // Behind "so" the fitted text is " hello world", and its first three characters are the space,
    // h and e. The state keeps the space because it was typed; the record drops it.
    h.inserter->stopAfter = 3;
    h.dictate();
    EXPECT_EQ(h.controller->state(), DictationState::inserted(" he"));
    EXPECT_EQ(h.deliveries.at(0).rewritten, u"he"_s);
}

// With no character typed there is nothing to undo or record, so the dictation goes back to review
// with the reason. Once the obstacle is gone, insert() types the whole text and reports a single
// delivery.
TEST(PartialInsertion, NothingTypedKeepsTheTextForReview) {
    ControllerHarness automatic;
    automatic.inserter->stop = InsertionStop::keyboardBusy;
    automatic.dictate();
    EXPECT_EQ(automatic.controller->state(), DictationState::preview("hello world"));
    EXPECT_EQ(automatic.controller->insertionError(),
              u"Insert failed: another program took the keyboard"_s);
    EXPECT_TRUE(automatic.deliveries.empty());

    automatic.inserter->stop.reset();
    automatic.controller->insert();
    EXPECT_EQ(automatic.inserter->inserted, QStringList{"hello world"});
    EXPECT_EQ(automatic.deliveries.size(), 1u);

    ControllerHarness reviewed;
    reviewed.review = true;
    reviewed.dictate();
    reviewed.inserter->stop = InsertionStop::noFreeKey;
    reviewed.controller->insert();
    EXPECT_EQ(reviewed.controller->state(), DictationState::preview("hello world"));
    EXPECT_EQ(reviewed.controller->insertionError(),
              u"Insert failed: no free key was left for a character"_s);
    EXPECT_FALSE(reviewed.controller->isInserting());
}

} // namespace
