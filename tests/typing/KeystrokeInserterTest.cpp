#include "fakes/ManualClock.h"
#include "fakes/platform/FakeFocusInspector.h"
#include "fakes/platform/FakeFrontmostApplication.h"
#include "fakes/platform/FakePermissions.h"
#include "fakes/platform/RecordingKeyTyper.h"

#include "Parlo/typing/KeystrokeInserter.h"
#include "Parlo/typing/TypingChunks.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Parlo::KeystrokeInserter;
using ParloCore::InsertionBlock;

namespace {

// The most UTF-16 units the inserter types as one burst.
constexpr qsizetype burst = Parlo::TypingChunks::maximumUnits;

// Runs a task on the test's clock and keeps how it ended.
struct Finished {
    // Set last, on success and after a caught `ServiceError` alike, as it is what `runUntil` waits
    // for.
    bool done = false;
    // Empty until an undo has ended.
    std::optional<ParloCore::UndoOutcome> undone;
    // Empty means the insertion threw no `ServiceError`; an early stop is not an error and does
    // not show here.
    QString error;
    QString typed;
};

// Starts at once and runs until the task first waits, so work needing no time is done before this
// returns. `out` is written through a reference later on and must live until `done` is set.
QCoro::Task<> finish(QCoro::Task<ParloCore::InsertionResult> task, Finished& out) {
    try {
        out.typed = (co_await std::move(task)).typed;
    } catch (const ParloCore::ServiceError& error) {
        out.error = error.description();
    }
    out.done = true;
}

QCoro::Task<> finish(QCoro::Task<ParloCore::UndoOutcome> task, Finished& out) {
    out.undone = co_await std::move(task);
    out.done = true;
}

// Keeps the whole result, including the reason for a stop. It catches nothing, so it suits
// insertions that are expected to start.
QCoro::Task<> finish(QCoro::Task<ParloCore::InsertionResult> task,
                     ParloCore::InsertionResult& typed, Finished& out) {
    typed = co_await std::move(task);
    out.done = true;
}

class KeystrokeInserterTest : public testing::Test {
public:
    // Advances in steps of `caretPoll`, so each poll of the inserter gets its turn and the fakes
    // can react in between. The limit of 2000 steps turns an operation that never ends into a
    // failed check instead of a hang.
    void runUntil(const Finished& out) {
        for (int i = 0; i < 2000 && !out.done; ++i)
            clock.advance(KeystrokeInserter::caretPoll);
        EXPECT_TRUE(out.done);
    }
    Finished insert(const QString& text) {
        Finished out;
        finish(inserter.insert(text), out);
        runUntil(out);
        return out;
    }
    ParloCore::InsertionResult type(const QString& text) {
        Finished out;
        ParloCore::InsertionResult typed;
        finish(inserter.insert(text), typed, out);
        runUntil(out);
        return typed;
    }
    ParloCore::UndoOutcome undoOutcome() {
        Finished out;
        finish(inserter.undoLastInsertion(), out);
        runUntil(out);
        // An undo that did not finish counts as refused, so `undo()` cannot turn true by accident.
        return out.undone.value_or(ParloCore::UndoOutcome::refused);
    }
    // Both `refused` and `incomplete` give false here; tests that must tell them apart use
    // `undoOutcome()`.
    bool undo() { return undoOutcome() == ParloCore::UndoOutcome::removed; }

    // Plays a text field at the end of which everything is typed; its caret counts UTF-16
    // units. Backspace deletes a whole character, or one code point like Qt's fields.
    void playField(bool backspaceDeletesCodePoint = false) {
        // Needs a focused element, as its caret is set to 0 here. Tests that start from prior text
        // set `field` and the caret again after this call.
        field.clear();
        focus.text = &field;
        focus.focused->caret = 0;
        typer.onType = [this](const QString& chunk) {
            field += chunk;
            // A test may take the focus away while keys are still arriving; the text then grows
            // without a caret to move.
            if (focus.focused)
                focus.focused->caret = int(field.size());
        };
        typer.onBackspace = [this, backspaceDeletesCodePoint] {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, field);
            finder.toEnd();
            auto cut = finder.toPreviousBoundary();
            if (backspaceDeletesCodePoint && cut >= 0)
                cut = field.size() - (field.size() >= 2 && field.back().isLowSurrogate() ? 2 : 1);
            field.truncate(std::max<qsizetype>(cut, 0));
            if (focus.focused)
                focus.focused->caret = int(field.size());
        };
    }

    QString field;
    ParloTesting::ManualClock clock;
    ParloTyping::FakePermissions permissions;
    ParloTyping::FakeFocusInspector focus;
    ParloTyping::FakeFrontmostApplication frontmost;
    ParloTyping::RecordingKeyTyper typer;
    // Declared after the fakes it refers to, so it is built after them and destroyed before them.
    KeystrokeInserter inserter{permissions, focus, frontmost, typer, clock};
};

TEST_F(KeystrokeInserterTest, BlockRulesApplyInOrder) {
    using Parlo::FocusedElement;
    using Field = ParloTyping::FakeFocusInspector;
    const auto password = Field::field(QStringLiteral("password text"));
    auto button = Field::field(QStringLiteral("push button"), std::nullopt);
    auto editableCanvas = button;
    editableCanvas.editable = true;
    auto editablePage = Field::field(QStringLiteral("document web"), {});
    editablePage.editable = true;
    struct Case {
        const char* name;
        bool trusted;
        bool secureInput;
        std::optional<FocusedElement> focused;
        std::optional<InsertionBlock> expected;
    };
    const std::vector<Case> cases = {
        {"untrusted wins over secure input", false, true, password,
         InsertionBlock::accessibilityMissing},
        {"secure input elsewhere", true, true, Field::field(QStringLiteral("text")),
         InsertionBlock::secureField},
        {"secure input wins over no focus", true, true, std::nullopt, InsertionBlock::secureField},
        {"nothing focused", true, false, std::nullopt, InsertionBlock::noFocusedField},
        {"password field", true, false, password, InsertionBlock::secureField},
        {"text role", true, false, Field::field(QStringLiteral("text")), std::nullopt},
        {"entry role without caret", true, false, Field::field(QStringLiteral("entry"), {}),
         std::nullopt},
        {"terminal", true, false, Field::field(QStringLiteral("terminal"), {}), std::nullopt},
        {"web page without an editable field focused", true, false,
         Field::field(QStringLiteral("document web"), 4), InsertionBlock::noFocusedField},
        {"editable web page", true, false, editablePage, std::nullopt},
        {"editable object of another role", true, false, editableCanvas, std::nullopt},
        {"object with a caret", true, false, Field::field(QStringLiteral("label"), 3),
         std::nullopt},
        {"button", true, false, button, InsertionBlock::noFocusedField},
    };
    for (const auto& c : cases) {
        permissions.trusted = c.trusted;
        permissions.secureInput = c.secureInput;
        permissions.secureInputOnProbe = c.secureInput;
        focus.focused = c.focused;
        EXPECT_EQ(inserter.currentBlock(), c.expected) << c.name;
    }
}

// Where the compositor types (sway), accessibility being off blocks nothing: the application
// in front then exposes nothing, as one without accessibility does.
TEST_F(KeystrokeInserterTest, AccessibilityOffBlocksOnlyWhereTypingNeedsIt) {
    using Field = ParloTyping::FakeFocusInspector;
    struct Case {
        const char* name;
        bool typingNeedsIt;
        std::optional<Parlo::FocusedElement> focused;
        std::optional<InsertionBlock> expected;
    };
    const std::vector<Case> cases = {
        {"typing needs it", true, std::nullopt, InsertionBlock::accessibilityMissing},
        {"the compositor types", false, std::nullopt, std::nullopt},
        {"the compositor types, a password field is known", false,
         Field::field(QStringLiteral("password text")), InsertionBlock::secureField},
    };
    for (const auto& c : cases) {
        permissions.trusted = false;
        permissions.typingNeedsIt = c.typingNeedsIt;
        focus.focused = c.focused;
        focus.silentProcesses = {*frontmost.pid};
        EXPECT_EQ(inserter.currentBlock(), c.expected) << c.name;
    }
}

TEST_F(KeystrokeInserterTest, AsksForTheBlockWithoutProbingAFreeKeyboard) {
    // Each round moves on by a full `reprobeInterval`, so an inserter that probed on a timer would
    // be due every time.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(inserter.currentBlock(), std::nullopt);
        clock.advance(KeystrokeInserter::reprobeInterval);
    }
    EXPECT_EQ(permissions.probes, 0) << "a probe briefly takes focus from the target";
}

TEST_F(KeystrokeInserterTest, ABusyKeyboardBlockClearsOnceTheGrabEnds) {
    // An insertion found a menu holding the keyboard.
    permissions.secureInputOnProbe = true;
    // Only the probe reports the grab here, and the insertion is what makes it. From then on the
    // inserter remembers the block.
    EXPECT_FALSE(insert(QStringLiteral("hello")).error.isEmpty());
    EXPECT_EQ(inserter.currentBlock(), InsertionBlock::secureField);
    const int probes = permissions.probes;
    EXPECT_EQ(inserter.currentBlock(), InsertionBlock::secureField);
    // No time has passed since the last answer, so it is repeated without another probe.
    EXPECT_EQ(permissions.probes, probes) << "asked again at once: the last answer";

    // The menu closed; the next dictation or the review card asks again.
    permissions.secureInputOnProbe = false;
    clock.advance(KeystrokeInserter::reprobeInterval);
    EXPECT_EQ(inserter.currentBlock(), std::nullopt);
    // One probe after the interval is enough to clear the block. The count is compared with the
    // earlier one, which already includes the insertion's probe.
    EXPECT_EQ(permissions.probes, probes + 1);
    clock.advance(KeystrokeInserter::reprobeInterval);
    EXPECT_EQ(inserter.currentBlock(), std::nullopt);
    EXPECT_EQ(permissions.probes, probes + 1) << "a free keyboard is not probed again";
    EXPECT_TRUE(insert(QStringLiteral("hello")).error.isEmpty());
    EXPECT_EQ(typer.chunks, QStringList{QStringLiteral("hello")});
}

TEST_F(KeystrokeInserterTest, NoFocusedFieldIsToldApartFromAnApplicationThatCannotSay) {
    focus.focused.reset();
    EXPECT_EQ(inserter.currentBlock(), InsertionBlock::noFocusedField);
    focus.silentProcesses.insert(*frontmost.pid);
    EXPECT_EQ(inserter.currentBlock(), std::nullopt) << "xterm";
    frontmost.pid.reset();
    EXPECT_EQ(inserter.currentBlock(), InsertionBlock::noFocusedField);
}

TEST_F(KeystrokeInserterTest, TypesChunksThenRemembersTheCaretOnceTheFieldShowsTheText) {
    // The text is three units longer than a burst, counting the emoji as two. It splits into a
    // full burst and then "a" with the emoji, whose surrogate pair stays whole.
    const QString text = QString(burst + 1, QLatin1Char('a')) + QString::fromUtf8("😀");
    playField();
    // A target that handles the keys a while after they were sent, one chunk at a time.
    QStringList queued;
    // Replaces the handler from `playField`, so typing changes neither text nor caret until the
    // test applies the queue by hand.
    typer.onType = [&](const QString& chunk) { queued.append(chunk); };
    Finished out;
    finish(inserter.insert(text), out);
    // No time has passed yet: the text was prepared as a whole and both bursts went out before the
    // first wait.
    EXPECT_EQ(typer.prepared, QStringList{text});
    EXPECT_EQ(typer.chunks, (QStringList{QString(burst, QLatin1Char('a')),
                                         QStringLiteral("a") + QString::fromUtf8("😀")}));
    EXPECT_GE(typer.catchUps, 3) << "before every burst and after the last";
    EXPECT_EQ(permissions.probes, 1);
    clock.advance(500ms);
    EXPECT_FALSE(out.done) << "the caret has not moved yet";
    // The first burst arrives, then the target pauses as a busy one does.
    field = queued.first();
    focus.focused->caret = int(field.size());
    // The caret has moved and then stood still for twice the steady time. That would look finished
    // if the caret were the only sign, but the field still lacks the end of the text.
    clock.advance(KeystrokeInserter::caretSteady * 2);
    EXPECT_FALSE(out.done) << "the field does not show the typed text yet";
    field = queued.join(QString());
    focus.focused->caret = int(field.size());
    // Two polls suffice once the text is complete, well short of another steady period.
    clock.advance(KeystrokeInserter::caretPoll * 2);
    ASSERT_TRUE(out.done) << "the field shows the typed text: no need to wait longer";
    EXPECT_TRUE(out.error.isEmpty());
    EXPECT_EQ(out.typed, text);
    EXPECT_EQ(typer.typings, 0) << "every prepared typing is finished";

    // The caret recorded is the steady one: undo is not refused.
    typer.onBackspace = [&] {
        // Deletes one code point per press: two units for the emoji, one for a letter.
        field.chop(field.back().isLowSurrogate() ? 2 : 1);
        focus.focused->caret = int(field.size());
    };
    EXPECT_TRUE(undo());
    EXPECT_EQ(field, QString());
}

TEST_F(KeystrokeInserterTest, RefusesToTypeWhileAnotherClientHoldsTheKeyboard) {
    permissions.secureInputOnProbe = true;
    const auto out = insert(QStringLiteral("secret"));
    ASSERT_TRUE(out.done);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_TRUE(typer.chunks.isEmpty());
    // The refused insertion typed nothing and must not leave a record for undo.
    EXPECT_FALSE(undo());
}

TEST_F(KeystrokeInserterTest, UndoPressesBackspaceOncePerCharacter) {
    const QString family = QString::fromUtf8("👨‍👩‍👧‍👦");
    struct Case {
        QString text;
        bool deletesCodePoints;
        int presses;
    };
    const std::vector<Case> cases = {
        {QString::fromUtf8("caf\u00e9s"), false, 5},
        {QStringLiteral("cafe\u0301s"), false, 5},
        {family, false, 1},
        {QStringLiteral("a\r\nb"), false, 3},
        // Fields that delete a code point per press get one more press per extra code point.
        {QString::fromUtf8("caf\u00e9s"), true, 5},
        {QStringLiteral("cafe\u0301s"), true, 6},
        {QStringLiteral("hi ") + family, true, 10},
    };
    for (const auto& c : cases) {
        playField(c.deletesCodePoints);
        typer.backspaces = 0;
        insert(c.text);
        EXPECT_TRUE(undo()) << c.text.toStdString();
        EXPECT_EQ(typer.backspaces, c.presses) << c.text.toStdString();
        // Matching press counts are not enough: the field has to be empty too, as a remainder
        // would mean that the presses hit something else.
        EXPECT_EQ(field, QString()) << c.text.toStdString();
    }
}

TEST_F(KeystrokeInserterTest, UndoStopsPressingWhenTheFieldDoesNotReact) {
    playField(true);
    // Two characters made of four code points. The first round is two presses, and the other two
    // may follow only after the field has been seen to shrink.
    insert(QStringLiteral("e\u0301e\u0301"));
    // The typer still counts presses, but the field no longer changes.
    typer.onBackspace = nullptr;
    EXPECT_EQ(undoOutcome(), ParloCore::UndoOutcome::incomplete) << "the text is still there";
    EXPECT_EQ(typer.backspaces, 2) << "no extra press before the first ones show an effect";
}

TEST_F(KeystrokeInserterTest, UndoRefusesWhenAnythingMoved) {
    using Field = ParloTyping::FakeFocusInspector;
    struct Case {
        const char* name;
        std::function<void(KeystrokeInserterTest&)> change;
        bool undone;
    };
    // The insertion leaves the caret at 5. The other field has its caret at 5 as well, so only its
    // path tells the two apart; caret 0 is refused although typing began there.
    const std::vector<Case> cases = {
        {"nothing moved", [](KeystrokeInserterTest&) {}, true},
        {"caret moved", [](KeystrokeInserterTest& t) { t.focus.focused->caret = 1; }, false},
        {"caret moved to where typing began",
         [](KeystrokeInserterTest& t) { t.focus.focused->caret = 0; }, false},
        {"other application", [](KeystrokeInserterTest& t) { t.frontmost.pid = 7; }, false},
        {"no application in front", [](KeystrokeInserterTest& t) { t.frontmost.pid = {}; }, false},
        {"other window of the same application",
         [](KeystrokeInserterTest& t) { t.frontmost.window = 0x1600003; }, false},
        {"other field, same caret",
         [](KeystrokeInserterTest& t) {
             t.focus.focused = Field::field(QStringLiteral("text"), 5, QStringLiteral("/other"));
         },
         false},
        {"focus lost", [](KeystrokeInserterTest& t) { t.focus.focused.reset(); }, false},
        {"field lost its caret", [](KeystrokeInserterTest& t) { t.focus.focused->caret.reset(); },
         false},
        {"password prompt appeared",
         [](KeystrokeInserterTest& t) { t.permissions.secureInputOnProbe = true; }, false},
        {"accessibility turned off",
         [](KeystrokeInserterTest& t) { t.permissions.trusted = false; }, false},
    };
    for (const auto& c : cases) {
        permissions = {};
        // Comes before `playField`, which writes to the focused element; an earlier case may have
        // removed it.
        focus.focused = Field::field(QStringLiteral("text"), 0);
        typer.backspaces = 0;
        playField();
        insert(QStringLiteral("hello"));
        c.change(*this);
        EXPECT_EQ(undo(), c.undone) << c.name;
        // Five presses for "hello", or none at all: a refusal has to come before the first
        // Backspace, not halfway through.
        EXPECT_EQ(typer.backspaces, c.undone ? 5 : 0) << c.name;
        // Asked again after a refusal as well as after a success, because both use up the record.
        EXPECT_FALSE(undo()) << c.name << ": a record is used once";
        EXPECT_EQ(typer.backspaces, c.undone ? 5 : 0) << c.name;
    }
}

TEST_F(KeystrokeInserterTest, UndoWithoutCaretNeedsTheApplicationAndNoOtherKeys) {
    struct Case {
        const char* name;
        std::function<void(KeystrokeInserterTest&)> change;
        bool undone;
    };
    const std::vector<Case> cases = {
        {"focus reported elsewhere in the same window",
         [](KeystrokeInserterTest& t) { t.focus.focused->id.path = QStringLiteral("/elsewhere"); },
         true},
        {"another application", [](KeystrokeInserterTest& t) { t.frontmost.pid = 99; }, false},
        {"the user typed a key", [](KeystrokeInserterTest& t) { *t.typer.otherKeys += 1; }, false},
        {"key presses cannot be counted",
         [](KeystrokeInserterTest& t) { t.typer.otherKeys.reset(); }, false},
    };
    for (const auto& c : cases) {
        focus.focused = ParloTyping::FakeFocusInspector::field(QStringLiteral("terminal"), {});
        frontmost.pid = 4242;
        typer.otherKeys = 3;
        typer.backspaces = 0;
        insert(QStringLiteral("ls"));
        c.change(*this);
        EXPECT_EQ(undo(), c.undone) << c.name;
        EXPECT_EQ(typer.backspaces, c.undone ? 2 : 0) << c.name;
    }
}

TEST_F(KeystrokeInserterTest, TabsInAWebFieldAreTypedAsSpaces) {
    using Field = ParloTyping::FakeFocusInspector;
    struct Case {
        const char* name;
        QString role;
        QString toolkit;
        bool editable;
        QString typed;
    };
    const std::vector<Case> cases = {
        {"Chromium text area", QStringLiteral("entry"), QStringLiteral("Chromium"), true,
         QStringLiteral("a b")},
        {"Firefox text area", QStringLiteral("entry"), QStringLiteral("Gecko"), true,
         QStringLiteral("a b")},
        {"editable page", QStringLiteral("document web"), QStringLiteral("GTK"), true,
         QStringLiteral("a b")},
        {"GTK text view", QStringLiteral("text"), QStringLiteral("GTK"), true,
         QStringLiteral("a\tb")},
        {"terminal", QStringLiteral("terminal"), QStringLiteral("VTE"), false,
         QStringLiteral("a\tb")},
    };
    for (const auto& c : cases) {
        focus.focused = Field::field(c.role, {});
        focus.focused->toolkit = c.toolkit;
        focus.focused->editable = c.editable;
        typer.chunks.clear();
        const auto typed = type(QStringLiteral("a\tb"));
        EXPECT_EQ(typed.typed, c.typed) << c.name;
        EXPECT_EQ(typer.chunks.join(QString()), c.typed) << c.name;
        EXPECT_FALSE(typed.stop) << c.name;
    }
}

TEST_F(KeystrokeInserterTest, UndoWithoutInsertionDoesNothing) {
    EXPECT_FALSE(undo());
    EXPECT_EQ(typer.backspaces, 0);
    // With nothing to take back, undo ends before probing the keyboard, which would briefly take
    // focus from the target.
    EXPECT_EQ(permissions.probes, 0);
}

TEST_F(KeystrokeInserterTest, ControlCharactersAndLineFeedsFollowTheTargetKind) {
    using Field = ParloTyping::FakeFocusInspector;
    const QString hostile = QStringLiteral("ok\u001b[A\r\nls\u0003\u0004\u0008\n");
    struct Case {
        const char* name;
        std::optional<Parlo::FocusedElement> focused;
        QStringList windowClass;
        bool silent;
        QString typed;
        bool terminal;
    };
    auto textArea = Field::field(QStringLiteral("text"));
    textArea.multiLine = true;
    auto multiLineTerminal = Field::field(QStringLiteral("terminal"));
    multiLineTerminal.multiLine = true;
    // A line feed is Return: only a field that holds several lines takes it as text.
    const std::vector<Case> cases = {
        {"text area",
         textArea,
         {QStringLiteral("gedit")},
         false,
         QStringLiteral("ok[A\nls\n"),
         false},
        {"one-line entry",
         Field::field(QStringLiteral("entry")),
         {QStringLiteral("gedit")},
         false,
         QStringLiteral("ok[A ls "),
         false},
        {"terminal by its role",
         Field::field(QStringLiteral("terminal")),
         {QStringLiteral("gnome-terminal-server")},
         false,
         QStringLiteral("ok[A ls "),
         true},
        {"terminal by its role, saying it holds several lines",
         multiLineTerminal,
         {QStringLiteral("gnome-terminal-server")},
         false,
         QStringLiteral("ok[A ls "),
         true},
        {"terminal by its window class",
         std::nullopt,
         {QStringLiteral("xterm"), QStringLiteral("xterm")},
         true,
         QStringLiteral("ok[A ls "),
         true},
        {"application without accessibility",
         std::nullopt,
         {QStringLiteral("chromium")},
         true,
         QStringLiteral("ok[A ls "),
         false},
        {"terminal of an unknown application id",
         std::nullopt,
         {QStringLiteral("scratch")},
         true,
         QStringLiteral("ok[A ls "),
         false},
    };
    for (const auto& c : cases) {
        focus.focused = c.focused;
        focus.silentProcesses.clear();
        if (c.silent)
            focus.silentProcesses.insert(*frontmost.pid);
        frontmost.classNames = c.windowClass;
        typer.chunks.clear();
        EXPECT_EQ(inserter.currentBlock(), std::nullopt) << c.name;
        const auto typed = type(hostile);
        EXPECT_EQ(typed.typed, c.typed) << c.name;
        EXPECT_EQ(typer.chunks.join(QString()), c.typed) << c.name;
        // A typer that pastes needs to know: a terminal pastes with Ctrl+Shift+V.
        EXPECT_EQ(typer.terminalTarget, c.terminal) << c.name;
        EXPECT_FALSE(typed.stop) << c.name;
    }
}

TEST_F(KeystrokeInserterTest, WaitsForHeldModifiersBeforeEveryBurst) {
    playField();
    const QString text = QString(burst + 24, QLatin1Char('x'));
    // Control goes down while the first burst is typed and stays down for `held`.
    struct Case {
        const char* name;
        std::chrono::milliseconds held;
        QString typed;
        bool stopped;
    };
    // The wait has a limit between the two values: 1200 ms is sat out and the rest of the text
    // follows, while 5000 ms ends the insertion after the first burst.
    const std::vector<Case> cases = {
        {"released within the bound", 1200ms, text, false},
        {"stays down", 5000ms, QString(burst, QLatin1Char('x')), true},
    };
    for (const auto& c : cases) {
        playField();
        typer.chunks.clear();
        std::optional<std::chrono::nanoseconds> downSince;
        int checks = 0;
        QStringList typedWithModifierDown;
        typer.onType = [&](const QString& chunk) {
            // Looks before recording anything, so a burst sent while Control is down is noted even
            // if the final text comes out right.
            if (downSince && clock.monotonic() - *downSince < c.held)
                typedWithModifierDown.append(chunk);
            field += chunk;
            focus.focused->caret = int(field.size());
            // Control goes down after the first burst has reached the field; later bursts leave
            // the start time alone.
            if (!downSince)
                downSince = clock.monotonic();
        };
        typer.heldModifier = [&] {
            ++checks;
            return downSince && clock.monotonic() - *downSince < c.held;
        };
        const auto typed = type(text);
        EXPECT_EQ(typed.typed, c.typed) << c.name;
        EXPECT_EQ(typed.stop.has_value(), c.stopped) << c.name;
        EXPECT_TRUE(typedWithModifierDown.isEmpty()) << c.name;
        // At least one look at the modifiers for each burst sent; a single check at the start
        // would miss a key pressed during typing.
        EXPECT_GE(checks, int(typer.chunks.size())) << c.name;
        EXPECT_EQ(typer.typings, 0) << c.name;
        // What went out is the insertion that undo takes back.
        typer.backspaces = 0;
        EXPECT_TRUE(undo()) << c.name;
        // The text is all "x", so units, code points and characters give the same count.
        EXPECT_EQ(typer.backspaces, int(c.typed.size())) << c.name;
        EXPECT_EQ(field, QString()) << c.name;
    }
    // Held from the start, so the first burst must not go out either.
    typer.heldModifier = [] { return true; };
    const auto held = type(text);
    EXPECT_EQ(held.stop, ParloCore::InsertionStop::modifierHeld) << "a stopped insertion says why";
    EXPECT_TRUE(held.typed.isEmpty());
}

TEST_F(KeystrokeInserterTest, StopsWhenFocusMovesBetweenBursts) {
    using Field = ParloTyping::FakeFocusInspector;
    struct Case {
        const char* name;
        bool silentApplication;
        std::function<void(KeystrokeInserterTest&)> move;
    };
    const std::vector<Case> cases = {
        {"another field", false,
         [](KeystrokeInserterTest& t) {
             t.focus.focused = Field::field(QStringLiteral("text"), 0, QStringLiteral("/other"));
         }},
        {"the field became a password field", false,
         [](KeystrokeInserterTest& t) { t.focus.focused->role = QStringLiteral("password text"); }},
        {"focus lost", false, [](KeystrokeInserterTest& t) { t.focus.focused.reset(); }},
        {"another window", false, [](KeystrokeInserterTest& t) { t.frontmost.window = 0x2200001; }},
        {"another window, no accessibility", true,
         [](KeystrokeInserterTest& t) { t.frontmost.window = 0x2200001; }},
    };
    // The first lines of each round restore field, window and silent processes, since the previous
    // case changed one of them. For the silent application there is no focused element, and the
    // window id is the only sign of a move.
    for (const auto& c : cases) {
        focus.focused = Field::field(QStringLiteral("text"));
        frontmost.window = 0x1400007;
        focus.silentProcesses.clear();
        if (c.silentApplication) {
            focus.focused.reset();
            focus.silentProcesses.insert(*frontmost.pid);
        }
        typer.chunks.clear();
        typer.onType = [&](const QString&) {
            // The burst is in `chunks` by the time this handler runs, so the move happens after
            // the first burst and before the second.
            if (typer.chunks.size() == 1)
                c.move(*this);
        };
        // 40 units are more than one burst, so there is a rest that must be held back.
        const auto typed = type(QString(40, QLatin1Char('y')));
        EXPECT_EQ(typed.stop, ParloCore::InsertionStop::focusMoved) << c.name;
        EXPECT_EQ(typed.typed, QString(burst, QLatin1Char('y'))) << c.name;
        EXPECT_EQ(typer.chunks.size(), 1) << c.name;
    }
}

// A window still settling may send a focus-lost event for the field it keeps focused.
TEST_F(KeystrokeInserterTest, FocusEventsLostWhileTheFieldKeepsFocusDoNotStopTyping) {
    focus.focused = ParloTyping::FakeFocusInspector::field(QStringLiteral("text"));
    // Reports lost focus events after every burst while the focused element stays the same. The
    // inserter has to check the element again instead of taking the lost events for a move.
    typer.onType = [&](const QString&) { focus.trackingLost = true; };
    const QString text(40, QLatin1Char('y'));
    const auto typed = type(text);
    EXPECT_FALSE(typed.stop);
    EXPECT_EQ(typed.typed, text);
}

// A browser's text area takes Tab as "next field": nothing typed after it may go there.
TEST_F(KeystrokeInserterTest, StopsWhenATabOrLineBreakMovesFocus) {
    using Field = ParloTyping::FakeFocusInspector;
    for (const QString& key : {QStringLiteral("\t"), QStringLiteral("\n")}) {
        focus.focused = Field::field(QStringLiteral("text"));
        focus.focused->multiLine = true;
        playField();
        const auto intoField = typer.onType;
        typer.onType = [&](const QString& chunk) {
            if (chunk.endsWith(key)) {
                field += chunk.chopped(1);
                focus.focused =
                    Field::field(QStringLiteral("push button"), 0, QStringLiteral("/b"));
                return;
            }
            intoField(chunk);
        };
        typer.chunks.clear();
        const auto typed = type(QStringLiteral("before") + key + QStringLiteral("after"));
        EXPECT_EQ(typed.stop, ParloCore::InsertionStop::focusMoved);
        EXPECT_EQ(typed.typed, QStringLiteral("before") + key);
        EXPECT_EQ(typer.chunks, (QStringList{QStringLiteral("before"), key}));
        EXPECT_EQ(field, QStringLiteral("before"));
    }
    // A field that takes the key as text goes on at once.
    focus.focused = Field::field(QStringLiteral("text"));
    playField();
    typer.chunks.clear();
    const auto typed = type(QStringLiteral("one\ttwo"));
    EXPECT_FALSE(typed.stop.has_value());
    EXPECT_EQ(typer.chunks,
              (QStringList{QStringLiteral("one"), QStringLiteral("\t"), QStringLiteral("two")}));
    EXPECT_EQ(field, QStringLiteral("one\ttwo"));
}

TEST_F(KeystrokeInserterTest, RefusesASecondTypingWhileOneRuns) {
    playField();
    bool held = true;
    typer.heldModifier = [&] { return held; };
    Finished first;
    finish(inserter.insert(QStringLiteral("first")), first);
    ASSERT_FALSE(first.done) << "the first waits for the modifier to come up";

    const Finished second = insert(QStringLiteral("second"));
    EXPECT_EQ(second.error, QStringLiteral("Another insertion is still being typed."));
    EXPECT_EQ(undoOutcome(), ParloCore::UndoOutcome::refused);
    EXPECT_TRUE(typer.chunks.isEmpty());

    held = false;
    runUntil(first);
    EXPECT_EQ(first.typed, QStringLiteral("first"));
    EXPECT_EQ(field, QStringLiteral("first"));
    EXPECT_EQ(type(QStringLiteral(" then")).typed, QStringLiteral(" then"));
    EXPECT_EQ(typer.typings, 0);
}

TEST_F(KeystrokeInserterTest, NoFreeKeyKeepsWhatWasTyped) {
    playField();
    typer.failChunk = [](const QString& chunk) { return chunk.contains(QChar(0x3a9)); };
    const auto typed = type(QString(burst, QLatin1Char('a')) + QStringLiteral("\u03a9bc"));
    EXPECT_EQ(typed.stop, ParloCore::InsertionStop::noFreeKey);
    EXPECT_EQ(typed.typed, QString(burst, QLatin1Char('a')));
    // The prepared typing has to be finished on this path too, not only after a complete
    // insertion.
    EXPECT_EQ(typer.typings, 0);
    EXPECT_TRUE(undo());
    // Only the first burst went out, so only its characters are taken back.
    EXPECT_EQ(typer.backspaces, burst);
}

// A field that deletes, per Backspace, the last code point of the last character's canonical
// decomposition and composes the rest again, as GTK does; it holds some prior text.
TEST_F(KeystrokeInserterTest, UndoTakesBackDecomposableCharactersWhole) {
    // The prior text holds a decomposable character as well, so one press too many changes the
    // field visibly.
    const QString prior = QStringLiteral("kept \u2260 ");
    for (const QString& text :
         {QStringLiteral("a \u2260 b"), QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e"),
          QStringLiteral("\ud55c\uae00"), QString::fromUtf8("x 👍🏽 y")}) {
        playField();
        field = prior;
        focus.focused->caret = int(field.size());
        // One press takes the last code point off the decomposed character. The sign U+2260
        // becomes "=" and needs a second press, and the syllable U+D55C consists of three parts
        // and takes three. Undo must go on until the character is gone, without going further.
        typer.onBackspace = [&] {
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, field);
            finder.toEnd();
            const auto cut = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
            auto last = field.mid(cut).normalized(QString::NormalizationForm_D).toUcs4();
            last.removeLast();
            field =
                field.left(cut) +
                QString::fromUcs4(reinterpret_cast<const char32_t*>(last.constData()), last.size())
                    .normalized(QString::NormalizationForm_C);
            focus.focused->caret = int(field.size());
        };
        typer.backspaces = 0;
        insert(text);
        // Needed before the undo: if the text had not arrived whole, the comparison with `prior`
        // would prove nothing.
        ASSERT_EQ(field, prior + text);
        EXPECT_TRUE(undo()) << text.toStdString();
        EXPECT_EQ(field, prior) << text.toStdString();
    }
}

// A target that handles keys late (Chromium's renderer, GTK working through a long burst): undo
// must not take the lag for keys that had no effect.
TEST_F(KeystrokeInserterTest, UndoNeverDeletesPriorTextOfALaggingTarget) {
    struct Case {
        const char* name;
        std::chrono::milliseconds lag;
        bool deletesCodePoints;
        // Half the presses are handled after `lag`, the rest this much later.
        std::chrono::milliseconds pause = 0ms;
    };
    const std::vector<Case> cases = {
        {"handles the burst 700 ms later", 700ms, false},
        {"handles the burst 1.5 s later, one code point per press", 1500ms, true},
        {"handles half at once and the rest after a pause", 10ms, false, 300ms},
        {"as above, one code point per press", 10ms, true, 300ms},
        {"pauses for longer than the field is watched", 10ms, false, 2500ms},
        {"pauses for a second", 10ms, false, 1000ms},
    };
    const QString prior = QStringLiteral("prior text ");
    // The accent makes code points and characters differ by one, 306 against 305, and the 300
    // letters make the burst of Backspaces long.
    const QString text = QStringLiteral("cafe\u0301 ") + QString(300, QLatin1Char('z'));
    for (const auto& c : cases) {
        playField(c.deletesCodePoints);
        field = prior;
        focus.focused->caret = int(field.size());
        insert(text);
        ASSERT_EQ(field, prior + text);
        const auto backspace = typer.onBackspace;
        // Presses sent but not yet handled by the field.
        int pending = 0;
        typer.onBackspace = [&] {
            // The first press starts the delayed handling and later ones only add to the count.
            // The coroutine takes what it needs as parameters, because captures would die with the
            // temporary lambda at its first wait.
            if (pending++ == 0)
                [](ParloTesting::ManualClock& clock, Case c, int& pending,
                   std::function<void()> press) -> QCoro::Task<> {
                    co_await clock.sleep(c.lag);
                    if (c.pause > 0ms) {
                        // Half of what is waiting at this moment: of 305 presses 152 take effect,
                        // then the field stands still for `pause` with text left. An undo that
                        // took this for an end might press again and delete prior text later.
                        for (int half = pending / 2; half > 0; --half, --pending)
                            press();
                        co_await clock.sleep(c.pause);
                    }
                    // Runs the count down to 0, so that a further press starts a new delay.
                    for (; pending > 0; --pending)
                        press();
                }(clock, c, pending, backspace);
        };
        EXPECT_TRUE(undo()) << c.name;
        // Lets late presses arrive after the undo has reported its outcome; a surplus one would
        // shorten the prior text. It also ends the delayed handling before `pending` goes out of
        // scope.
        clock.advance(5s);
        EXPECT_EQ(field, prior) << c.name;
    }
}

// A field that stops taking Backspaces (the application hung, or a key binding ate them) keeps
// part of the text: the undo says so rather than reporting the text gone.
TEST_F(KeystrokeInserterTest, UndoThatTheFieldStopsFollowingIsIncomplete) {
    playField();
    const QString prior = QStringLiteral("prior text ");
    field = prior;
    focus.focused->caret = int(field.size());
    insert(QStringLiteral("hello world"));
    const auto backspace = typer.onBackspace;
    int presses = 0;
    typer.onBackspace = [&] {
        // Four presses take "hello world" to "hello w"; the others are counted but change nothing.
        if (presses++ < 4)
            backspace();
    };
    // Part of the text went and part stayed, so neither `removed` nor `refused` would be true.
    EXPECT_EQ(undoOutcome(), ParloCore::UndoOutcome::incomplete);
    EXPECT_EQ(field, prior + QStringLiteral("hello w"));
}

TEST_F(KeystrokeInserterTest, TerminalUndoCountsCodePoints) {
    focus.focused.reset();
    focus.silentProcesses.insert(*frontmost.pid);
    frontmost.classNames = {QStringLiteral("xterm"), QStringLiteral("xterm")};
    const QString text = QString::fromUtf8("ok 👨‍👩‍👧‍👦 e\u0301");
    insert(text);
    EXPECT_TRUE(undo());
    // Three for "ok ", seven for the family with its joiners, one for the space and two for the
    // decomposed accent: 13 presses, where visible characters would give 6.
    EXPECT_EQ(typer.backspaces, 3 + 7 + 1 + 2);
}

// Where the field cannot be read, the same guard decides whether Parlo's last typing is what
// comes before the cursor (the next dictation continues it) and whether it may be taken back.
TEST_F(KeystrokeInserterTest, WithoutAccessibilityOwnTypingCountsWhileNothingElseHappened) {
    struct Case {
        const char* name;
        std::function<void(KeystrokeInserterTest&)> change;
        bool undone;
        bool keysCounted = true;
    };
    const std::vector<Case> cases = {
        {"nothing happened", [](KeystrokeInserterTest&) {}, true},
        {"the user typed a key", [](KeystrokeInserterTest& t) { *t.typer.otherKeys += 1; }, false},
        {"another window", [](KeystrokeInserterTest& t) { t.frontmost.window = 0x2200001; }, false},
        {"another application", [](KeystrokeInserterTest& t) { t.frontmost.pid = 77; }, false},
        {"key presses cannot be counted any more",
         [](KeystrokeInserterTest& t) { t.typer.otherKeys.reset(); }, false},
        {"a keyboard never counted, same window", [](KeystrokeInserterTest&) {}, true, false},
        {"a keyboard never counted, another window",
         [](KeystrokeInserterTest& t) { t.frontmost.window = 0x2200001; }, false, false},
    };
    const QString text = QString::fromUtf8("hi 👍🏽");
    for (const auto& c : cases) {
        focus.focused.reset();
        frontmost.pid = 4242;
        focus.silentProcesses = {*frontmost.pid};
        frontmost.window = 0x1400007;
        typer.otherKeys = c.keysCounted ? std::optional<quint64>(12) : std::nullopt;
        typer.backspaces = 0;
        insert(text);
        c.change(*this);
        EXPECT_EQ(inserter.textBeforeCaret(), c.undone ? std::optional(text) : std::nullopt)
            << c.name;
        EXPECT_EQ(undo(), c.undone) << c.name;
        EXPECT_EQ(typer.backspaces, c.undone ? 4 : 0) << c.name;
        EXPECT_EQ(inserter.textBeforeCaret(), std::nullopt) << c.name << ": once taken back";
    }
}

} // namespace
