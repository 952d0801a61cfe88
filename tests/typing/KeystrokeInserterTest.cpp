#include "FakeFocusInspector.h"
#include "FakePermissions.h"
#include "RecordingKeyTyper.h"
#include "testing/ManualClock.h"

#include "Parlo/platform/x11/KeystrokeInserter.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Parlo::KeystrokeInserter;
using ParloCore::InsertionBlock;

namespace {

// Runs a task on the test's clock and keeps how it ended.
struct Finished {
    bool done = false;
    std::optional<bool> value;
    QString error;
    QString typed;
};

QCoro::Task<> finish(QCoro::Task<ParloCore::InsertionResult> task, Finished& out) {
    try {
        out.typed = (co_await std::move(task)).typed;
    } catch (const ParloCore::ServiceError& error) {
        out.error = error.description();
    }
    out.done = true;
}

QCoro::Task<> finish(QCoro::Task<bool> task, Finished& out) {
    out.value = co_await std::move(task);
    out.done = true;
}

class KeystrokeInserterTest : public testing::Test {
public:
    Finished insert(const QString& text) {
        Finished out;
        finish(inserter.insert(text), out);
        clock.advance(KeystrokeInserter::settleWait);
        return out;
    }
    bool undo() {
        Finished out;
        finish(inserter.undoLastInsertion(), out);
        for (int i = 0; i < 200 && !out.done; ++i)
            clock.advance(KeystrokeInserter::caretPoll);
        EXPECT_TRUE(out.done);
        return out.value.value_or(false);
    }

    // Plays a text field at the end of which everything is typed; its caret counts UTF-16
    // units. Backspace deletes a whole character, or one code point like Qt's fields.
    void playField(bool backspaceDeletesCodePoint = false) {
        field.clear();
        focus.focused->caret = 0;
        typer.onType = [this](const QString& chunk) {
            field += chunk;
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
    ParloTyping::RecordingKeyTyper typer;
    KeystrokeInserter inserter{permissions, focus, typer, clock};
};

TEST_F(KeystrokeInserterTest, BlockRulesApplyInOrder) {
    using Parlo::FocusedElement;
    using Field = ParloTyping::FakeFocusInspector;
    const auto password = Field::field(QStringLiteral("password text"));
    auto button = Field::field(QStringLiteral("push button"), std::nullopt);
    auto editableCanvas = button;
    editableCanvas.editable = true;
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
        {"web document", true, false, Field::field(QStringLiteral("document web"), {}),
         std::nullopt},
        {"editable object of another role", true, false, editableCanvas, std::nullopt},
        {"object with a caret", true, false, Field::field(QStringLiteral("label"), 3),
         std::nullopt},
        {"button", true, false, button, InsertionBlock::noFocusedField},
    };
    for (const auto& c : cases) {
        permissions.trusted = c.trusted;
        permissions.secureInput = c.secureInput;
        focus.focused = c.focused;
        EXPECT_EQ(inserter.currentBlock(), c.expected) << c.name;
    }
    EXPECT_EQ(permissions.probes, 0) << "asking for the block never probes the keyboard";
}

TEST_F(KeystrokeInserterTest, TypesChunksThenWaitsBeforeRemembering) {
    const QString text = QString(17, QLatin1Char('a')) + QString::fromUtf8("😀");
    Finished out;
    finish(inserter.insert(text), out);
    EXPECT_EQ(typer.prepared, QStringList{text});
    EXPECT_EQ(typer.chunks, (QStringList{QString(16, QLatin1Char('a')),
                                         QStringLiteral("a") + QString::fromUtf8("😀")}));
    EXPECT_EQ(permissions.probes, 1);
    clock.advance(79ms);
    EXPECT_FALSE(out.done);
    clock.advance(1ms);
    EXPECT_TRUE(out.done);
    EXPECT_TRUE(out.error.isEmpty());
    EXPECT_EQ(out.typed, text);
}

TEST_F(KeystrokeInserterTest, RefusesToTypeWhileAnotherClientHoldsTheKeyboard) {
    permissions.secureInputOnProbe = true;
    const auto out = insert(QStringLiteral("secret"));
    ASSERT_TRUE(out.done);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_TRUE(typer.chunks.isEmpty());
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
        EXPECT_EQ(field, QString()) << c.text.toStdString();
    }
}

TEST_F(KeystrokeInserterTest, UndoStopsPressingWhenTheFieldDoesNotReact) {
    playField(true);
    insert(QStringLiteral("e\u0301e\u0301"));
    typer.onBackspace = nullptr;
    Finished out;
    finish(inserter.undoLastInsertion(), out);
    for (int i = 0; i < 100 && !out.done; ++i)
        clock.advance(KeystrokeInserter::caretPoll);
    ASSERT_TRUE(out.done);
    EXPECT_EQ(out.value, true);
    EXPECT_EQ(typer.backspaces, 4) << "never more presses than code points";
}

TEST_F(KeystrokeInserterTest, UndoRefusesWhenAnythingMoved) {
    using Field = ParloTyping::FakeFocusInspector;
    struct Case {
        const char* name;
        std::function<void(KeystrokeInserterTest&)> change;
        bool undone;
    };
    const std::vector<Case> cases = {
        {"nothing moved", [](KeystrokeInserterTest&) {}, true},
        {"caret moved", [](KeystrokeInserterTest& t) { t.focus.focused->caret = 1; }, false},
        {"caret moved to where typing began",
         [](KeystrokeInserterTest& t) { t.focus.focused->caret = 0; }, false},
        {"other application", [](KeystrokeInserterTest& t) { t.permissions.frontmost = 7; }, false},
        {"no application in front", [](KeystrokeInserterTest& t) { t.permissions.frontmost = {}; },
         false},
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
        focus.focused = Field::field(QStringLiteral("text"), 0);
        typer.backspaces = 0;
        playField();
        insert(QStringLiteral("hello"));
        c.change(*this);
        EXPECT_EQ(undo(), c.undone) << c.name;
        EXPECT_EQ(typer.backspaces, c.undone ? 5 : 0) << c.name;
        EXPECT_FALSE(undo()) << c.name << ": a record is used once";
        EXPECT_EQ(typer.backspaces, c.undone ? 5 : 0) << c.name;
    }
}

TEST_F(KeystrokeInserterTest, UndoWithoutCaretChecksOnlyBlockAndApplication) {
    focus.focused->role = QStringLiteral("terminal");
    focus.focused->caret.reset();
    insert(QStringLiteral("ls"));
    focus.focused->id.path = QStringLiteral("/elsewhere");
    EXPECT_TRUE(undo());
    EXPECT_EQ(typer.backspaces, 2);

    insert(QStringLiteral("ls"));
    permissions.frontmost = 99;
    EXPECT_FALSE(undo());
}

TEST_F(KeystrokeInserterTest, UndoWithoutInsertionDoesNothing) {
    EXPECT_FALSE(undo());
    EXPECT_EQ(typer.backspaces, 0);
    EXPECT_EQ(permissions.probes, 0);
}

} // namespace
