// Parlo's inserter typing into, and undoing in, every application the bench offers: Qt, GTK 3,
// GTK 4, a terminal, and Chromium with its accessibility flag and started as a user starts it.

#include "TypingDesk.h"
#include "TypingTrial.h"

#include "bench/BenchWait.h"

#include <QtGlobal>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using ParloBench::TargetKind;
using ParloTyping::TypingDesk;
using ParloTyping::TypingTrial;

namespace {

const std::vector<TargetKind> allTargets = {TargetKind::qt,       TargetKind::gtk3,
                                            TargetKind::gtk4,     TargetKind::terminal,
                                            TargetKind::chromium, TargetKind::chromiumPlain};

TypingDesk* desk = nullptr;

class DeskEnvironment : public testing::Environment {
public:
    void SetUp() override { desk = new TypingDesk; }
    void TearDown() override {
        delete desk;
        desk = nullptr;
    }
};

const auto* const deskEnvironment = testing::AddGlobalTestEnvironment(new DeskEnvironment);

std::string show(const QString& text) {
    std::string shown;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7f)
            shown += "\\x" + QString::number(uint(c), 16).rightJustified(2, u'0').toStdString();
        else
            shown += QString::fromUcs4(&c, 1).toStdString();
    }
    return shown;
}

std::string targetName(TargetKind kind) {
    return ParloBench::targetKindName(kind).toStdString();
}

class AppTypingTest : public testing::TestWithParam<std::tuple<TargetKind, std::size_t>> {
protected:
    TargetKind kind() const { return std::get<0>(GetParam()); }
    const ParloTyping::TypingText& text() const {
        return TypingTrial::texts().at(std::get<1>(GetParam()));
    }
    void SetUp() override {
        if (const char* reason = TypingTrial::outsideParlo(kind(), text().name))
            GTEST_SKIP() << reason;
    }
};

TEST_P(AppTypingTest, TypesExactly) {
    const auto outcome = TypingTrial::run(*desk, desk->targetOf(kind()), text().text, false);
    EXPECT_EQ(show(outcome.typed), show(outcome.expected));
}

TEST_P(AppTypingTest, UndoLeavesExactlyThePriorText) {
    const auto outcome = TypingTrial::run(*desk, desk->targetOf(kind()), text().text, true);
    ASSERT_EQ(show(outcome.typed), show(outcome.expected));
    EXPECT_TRUE(outcome.undoAccepted);
    EXPECT_EQ(show(outcome.afterUndo), show(outcome.prior));
    EXPECT_EQ(outcome.priorLost(), 0) << "undo deleted text the field held before";
}

std::string caseName(const testing::TestParamInfo<AppTypingTest::ParamType>& info) {
    return targetName(std::get<0>(info.param)) + "_" +
           TypingTrial::texts().at(std::get<1>(info.param)).name;
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, AppTypingTest,
                         testing::Combine(testing::ValuesIn(allTargets),
                                          testing::Range(std::size_t(0),
                                                         TypingTrial::texts().size())),
                         caseName);

// Typing under conditions the user sets: Caps Lock, a held Left Ctrl, other keyboard layouts.
class AppConditionTest : public testing::TestWithParam<TargetKind> {
protected:
    TargetKind kind() const { return GetParam(); }
    // A case that failed half-way leaves the keyboard as the next one expects it.
    void SetUp() override { resetKeyboard(); }
    void TearDown() override { resetKeyboard(); }
    static void resetKeyboard() {
        run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("Control_L")});
        run({QStringLiteral("setxkbmap"), QStringLiteral("us")});
        setCapsLock(false);
    }
    static void setCapsLock(bool on) {
        if (desk->capsLocked() != on)
            run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Caps_Lock")});
        ParloBench::waitUntil([on] { return desk->capsLocked() == on; }, 5000,
                              QStringLiteral("Caps Lock to change"));
    }
    // Types `text` after the prior text and expects it exactly.
    void expectTyped(const QString& text) {
        const auto outcome = TypingTrial::run(*desk, desk->targetOf(kind()), text, false);
        EXPECT_EQ(show(outcome.typed), show(outcome.expected));
    }
    static void run(const QStringList& command) {
        ASSERT_EQ(desk->bench.run(command).exitCode, 0) << command.join(u' ').toStdString();
    }
};

TEST_P(AppConditionTest, CapsLockOn) {
    setCapsLock(true);
    expectTyped(QString::fromUtf8("Hello World, øé ÆØ ŧŦ 👍🏽!"));
    EXPECT_TRUE(desk->capsLocked()) << "Caps Lock is the user's: it is on again after typing";
}

// Left Ctrl goes down before the typing starts; the letters would select all, cut, paste, close
// and open windows if they went out while it is down.
TEST_P(AppConditionTest, HeldLeftControl) {
    struct Case {
        const char* name;
        int releasedAfterMs; // -1: held until the inserter gives up
        bool typed;
    };
    const std::vector<Case> cases = {
        {"released after 400 ms: typing waits, then goes on", 400, true},
        {"held throughout: nothing goes out", -1, false},
    };
    const QString text = QStringLiteral("axvwnt typed while Control is down");
    auto& target = desk->targetOf(kind());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desk->prepare(target, QStringLiteral("line"), TypingTrial::prior);
        run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("Control_L")});
        const std::function<void()> release = [] {
            desk->bench.run(
                {QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("Control_L")});
        };
        const auto result = desk->typeWhile(
            text, std::max(c.releasedAfterMs, 0), c.releasedAfterMs >= 0 ? release : [] {});
        const QString typed = desk->steadyText(target, QStringLiteral("line"));
        release();
        EXPECT_EQ(show(typed), show(TypingTrial::prior + (c.typed ? text : QString())));
        EXPECT_EQ(result.stop.has_value(), !c.typed);
        EXPECT_TRUE(target.isRunning());
    }
}

TEST_P(AppConditionTest, GermanAndFrenchLayouts) {
    // Letters that move between these layouts (y/z, a/q, m, digits), their own letters and
    // characters neither has.
    const QString text = QString::fromUtf8("Zyx qam 1234 @#? äöüß éèçàù Ωŧ €");
    for (const char* layout : {"de", "fr"}) {
        SCOPED_TRACE(layout);
        run({QStringLiteral("setxkbmap"), QLatin1String(layout)});
        expectTyped(text);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, AppConditionTest, testing::ValuesIn(allTargets),
                         [](const auto& info) { return targetName(info.param); });

// What hostile text becomes in each kind of target: no control character becomes a key, a
// carriage return is a line break, a terminal gets spaces for line breaks, and bidirectional
// controls are left out.
class HostileTextTest : public testing::TestWithParam<TargetKind> {};

TEST_P(HostileTextTest, BecomesPlainText) {
    // text → what a field shows after it; a terminal shows spaces for the line breaks.
    const std::vector<std::tuple<const char*, QString, QString>> cases = {
        {"escape sequences", QStringLiteral("ok\x1b[A\x1b]0;x\x07 up"),
         QStringLiteral("ok[A]0;x up")},
        {"interrupt, end of file, backspace", QStringLiteral("a\x03 b\x04 c\x08 d"),
         QStringLiteral("a b c d")},
        {"carriage return", QStringLiteral("one\rtwo"), QStringLiteral("one\ntwo")},
        {"CRLF", QStringLiteral("first\r\nsecond"), QStringLiteral("first\nsecond")},
        {"NUL", QStringLiteral("nul") + QChar(0) + QStringLiteral("byte"),
         QStringLiteral("nulbyte")},
        {"right-to-left override", QStringLiteral("abc\u202Etxt.exe"),
         QStringLiteral("abctxt.exe")},
        {"left-to-right isolate", QStringLiteral("x\u2066y\u2069z"), QStringLiteral("xyz")},
    };
    const bool terminal = GetParam() == TargetKind::terminal;
    auto& target = desk->targetOf(GetParam());
    for (const auto& [name, text, shown] : cases) {
        SCOPED_TRACE(name);
        const QString expected = TypingTrial::typedForm(GetParam(), shown);
        const QString field = TypingTrial::fieldFor(GetParam(), shown);
        desk->prepare(target, field, TypingTrial::prior);
        desk->insert(text);
        const QString typed = desk->waitForText(target, field, TypingTrial::prior + expected);
        EXPECT_EQ(show(typed), show(TypingTrial::prior + expected));
        if (terminal) {
            // Neither Return nor ESC nor a signal key ever reaches a terminal from Parlo.
            const QByteArray received = target.field(field).received;
            for (const char control : {'\r', '\n', '\x1b', '\x03', '\x04', '\x08', '\x7f'})
                EXPECT_FALSE(received.contains(control)) << received.toHex().toStdString();
        }
        EXPECT_TRUE(target.isRunning());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, HostileTextTest, testing::ValuesIn(allTargets),
                         [](const auto& info) { return targetName(info.param); });

// A browser's text area takes Tab as "next field": a dictated tab arrives as a space, the rest
// of the text follows it into the same field, and undo takes all of it back.
class BrowserTab : public testing::TestWithParam<TargetKind> {};

TEST_P(BrowserTab, ArrivesAsASpaceAndUndoTakesItAllBack) {
    auto& browser = desk->targetOf(GetParam());
    desk->prepare(browser, QStringLiteral("line"), QString());
    desk->prepare(browser, QStringLiteral("area"), TypingTrial::prior);
    const auto result = desk->typeWhile(QStringLiteral("before\tafter"), 0, [] {});
    EXPECT_FALSE(result.stop);
    EXPECT_EQ(result.typed, QStringLiteral("before after"));
    const QString expected = TypingTrial::prior + QStringLiteral("before after");
    EXPECT_EQ(show(desk->waitForText(browser, QStringLiteral("area"), expected)), show(expected));
    EXPECT_EQ(show(browser.field(QStringLiteral("line")).text), "");
    EXPECT_TRUE(desk->undo());
    EXPECT_EQ(show(desk->waitForText(browser, QStringLiteral("area"), TypingTrial::prior)),
              show(TypingTrial::prior));
}

// A click on the page's margin leaves nothing editable focused: the page takes single keys as
// shortcuts, so nothing may be typed there.
TEST_P(BrowserTab, NothingIsTypedIntoAPageWithoutAFocusedField) {
    auto& browser = desk->targetOf(GetParam());
    desk->prepare(browser, QStringLiteral("area"), QString());
    EXPECT_EQ(desk->inserter->currentBlock(), std::nullopt);
    desk->bench.run({QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                     QStringLiteral("--window"), browser.windowId(), QStringLiteral("790"),
                     QStringLiteral("490"), QStringLiteral("click"), QStringLiteral("1")});
    ParloBench::waitUntil([&] { return browser.report().focus.isEmpty(); }, 5000,
                          QStringLiteral("the page to take the focus from its field"));
    ParloBench::waitUntil(
        [&] { return desk->inserter->currentBlock() == ParloCore::InsertionBlock::noFocusedField; },
        5000, QStringLiteral("the block to say no field is focused"));
}

// A browser started before the accessibility bus was turned on shows nothing there, so nobody can
// tell whether its page has a field focused: nothing is typed.
TEST(BrowserOffTheBus, GetsNothingTyped) {
    auto& browser = desk->targetOf(TargetKind::chromiumOffBus);
    desk->prepare(browser, QStringLiteral("area"), QString());
    EXPECT_EQ(desk->inserter->currentBlock(), ParloCore::InsertionBlock::noFocusedField);
}

INSTANTIATE_TEST_SUITE_P(BothStarts, BrowserTab,
                         testing::Values(TargetKind::chromium, TargetKind::chromiumPlain),
                         [](const auto& info) { return targetName(info.param); });

TEST(TerminalTypingTest, StaysOpenAfterTyping) {
    auto& terminal = desk->targetOf(TargetKind::terminal);
    desk->prepare(terminal, QStringLiteral("line"), QString());
    desk->insert(QStringLiteral("still here"));
    ParloBench::pause(500);
    EXPECT_TRUE(terminal.isRunning());
}

} // namespace
