// Parlo's inserter typing into, and undoing in, every application the bench offers: Qt, GTK 3,
// GTK 4, a terminal and Chromium. Cases that today's inserter is known to get wrong are skipped
// with the reason; PARLO_RUN_KNOWN_FAULTS=1 runs them too.

#include "TypingDesk.h"
#include "TypingTrial.h"

#include "e2e/bench/BenchWait.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

using ParloBench::TargetKind;
using ParloTyping::TypingDesk;
using ParloTyping::TypingTrial;

namespace {

const std::vector<TargetKind> allTargets = {TargetKind::qt, TargetKind::gtk3, TargetKind::gtk4,
                                            TargetKind::terminal, TargetKind::chromium};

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

// "<target>/<case>" → why today's inserter fails it.
const std::map<QString, const char*>& knownFaults() {
    static const std::map<QString, const char*> faults = [] {
        const char* lagging =
            "undo records the caret a fixed 80 ms after the last key and takes any caret "
            "movement as the effect of its extra Backspaces: refused, or it stops short or "
            "deletes prior text, whenever the application lags behind the keys";
        const char* noTree = "xterm shows no accessible field, so undo is refused";
        std::map<QString, const char*> table;
        for (const auto kind : allTargets)
            for (const auto& text : TypingTrial::texts())
                table[ParloBench::targetKindName(kind) + QLatin1Char('/') +
                      QLatin1String(text.name) + QStringLiteral("/undo")] =
                    kind == TargetKind::terminal ? noTree : lagging;
        // These undo cases passed in every run here and guard against regressions; the GTK
        // ones with a tab pass only while the machine is idle.
        for (const char* passing : {"qt/plain/undo", "qt/tab/undo"})
            table.erase(QLatin1String(passing));
        table[QStringLiteral("chromium/tab/type")] =
            "the Tab key moves focus out of a browser's textarea instead of typing a tab";
        table[QStringLiteral("terminal/mixed_scripts/type")] =
            "rebinding keys pings the active window, and xterm exits on _NET_WM_PING";
        table[QStringLiteral("terminal/long/type")] = "line feeds reach the terminal as Return";
        table[QStringLiteral("terminal/no_return_or_escape")] =
            "control characters are typed as keys and line feeds as Return";
        return table;
    }();
    return faults;
}

// Why today's inserter fails the case `key`, or nullptr when it should pass (or when
// PARLO_RUN_KNOWN_FAULTS asks to run the known faults too).
const char* knownFault(const QString& key) {
    const auto fault = knownFaults().find(key);
    if (fault == knownFaults().end() || qEnvironmentVariableIsSet("PARLO_RUN_KNOWN_FAULTS"))
        return nullptr;
    return fault->second;
}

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
    QString key(const char* step) const {
        return ParloBench::targetKindName(kind()) + QLatin1Char('/') + QLatin1String(text().name) +
               QLatin1Char('/') + QLatin1String(step);
    }
};

TEST_P(AppTypingTest, TypesExactly) {
    if (const char* fault = knownFault(key("type")))
        GTEST_SKIP() << "known fault of today's inserter: " << fault;
    const auto outcome = TypingTrial::run(*desk, desk->targetOf(kind()), text().text, false);
    EXPECT_EQ(show(outcome.typed), show(outcome.expected));
}

TEST_P(AppTypingTest, UndoLeavesExactlyThePriorText) {
    if (const char* fault = knownFault(key("undo")))
        GTEST_SKIP() << "known fault of today's inserter: " << fault;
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
    QString key(const char* step) const {
        return ParloBench::targetKindName(kind()) + QLatin1Char('/') + QLatin1String(step);
    }
    // Types `text` after the prior text and expects it exactly.
    void expectTyped(const QString& text) {
        const auto outcome = TypingTrial::run(*desk, desk->targetOf(kind()), text, false);
        EXPECT_EQ(show(outcome.typed), show(outcome.expected));
    }
    void run(const QStringList& command) {
        ASSERT_EQ(desk->bench.run(command).exitCode, 0) << command.join(u' ').toStdString();
    }
};

TEST_P(AppConditionTest, CapsLockOn) {
    if (const char* fault = knownFault(key("caps_lock")))
        GTEST_SKIP() << "known fault of today's inserter: " << fault;
    run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    ParloBench::waitUntil([] { return desk->capsLocked(); }, 5000, QStringLiteral("Caps Lock on"));
    expectTyped(QString::fromUtf8("Hello World, øé ÆØ ŧŦ 👍🏽!"));
    EXPECT_TRUE(desk->capsLocked());
    run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    ParloBench::waitUntil([] { return !desk->capsLocked(); }, 5000,
                          QStringLiteral("Caps Lock off"));
}

TEST_P(AppConditionTest, HeldLeftControl) {
    if (const char* fault = knownFault(key("held_control")))
        GTEST_SKIP() << "known fault of today's inserter: " << fault;
    auto& target = desk->targetOf(kind());
    desk->prepare(target, QStringLiteral("line"), TypingTrial::prior);
    run({QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("Control_L")});
    // With Control down these letters would select all, cut, paste, close and open windows.
    const QString text = QStringLiteral("axvwnt typed while Control is down");
    desk->insert(text);
    const QString typed = desk->steadyText(target, QStringLiteral("line"));
    run({QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("Control_L")});
    EXPECT_EQ(show(typed), show(TypingTrial::prior + text));
    EXPECT_TRUE(target.isRunning());
}

TEST_P(AppConditionTest, GermanAndFrenchLayouts) {
    if (const char* fault = knownFault(key("layouts")))
        GTEST_SKIP() << "known fault of today's inserter: " << fault;
    // Letters that move between these layouts (y/z, a/q, m, digits), their own letters and
    // characters neither has.
    const QString text = QString::fromUtf8("Zyx qam 1234 @#? äöüß éèçàù Ωŧ €");
    for (const char* layout : {"de", "fr"}) {
        SCOPED_TRACE(layout);
        run({QStringLiteral("setxkbmap"), QLatin1String(layout)});
        expectTyped(text);
    }
    run({QStringLiteral("setxkbmap"), QStringLiteral("us")});
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, AppConditionTest, testing::ValuesIn(allTargets),
                         [](const auto& info) { return targetName(info.param); });

// What reaches a terminal: never a Return or an ESC, whatever the text holds; and typing does
// not close it.
TEST(TerminalTypingTest, ReceivesNoReturnOrEscape) {
    if (const char* fault = knownFault(QStringLiteral("terminal/no_return_or_escape")))
        GTEST_SKIP() << "known fault of today's inserter: " << fault;
    const std::vector<std::pair<const char*, QString>> hostile = {
        {"escape sequence and CR", QStringLiteral("ok\x1b[A\r")},
        {"line feed", QStringLiteral("line one\nline two")},
        {"CRLF", QStringLiteral("first\r\nsecond")},
        {"interrupt and end of file", QStringLiteral("a\x03 b\x04 c\x08")},
    };
    auto& terminal = desk->targetOf(TargetKind::terminal);
    for (const auto& [name, text] : hostile) {
        SCOPED_TRACE(name);
        desk->prepare(terminal, QStringLiteral("line"), QString());
        desk->insert(text);
        desk->steadyText(terminal, QStringLiteral("line"));
        const QByteArray received = terminal.field(QStringLiteral("line")).received;
        EXPECT_FALSE(received.contains('\r')) << received.toHex().toStdString();
        EXPECT_FALSE(received.contains('\n')) << received.toHex().toStdString();
        EXPECT_FALSE(received.contains('\x1b')) << received.toHex().toStdString();
        EXPECT_FALSE(received.contains('\x03') || received.contains('\x04'))
            << received.toHex().toStdString();
    }
}

TEST(TerminalTypingTest, StaysOpenAfterTyping) {
    if (const char* fault = knownFault(QStringLiteral("terminal/stays_open")))
        GTEST_SKIP() << "known fault of today's inserter: " << fault;
    auto& terminal = desk->targetOf(TargetKind::terminal);
    desk->prepare(terminal, QStringLiteral("line"), QString());
    desk->insert(QStringLiteral("still here"));
    ParloBench::pause(500);
    EXPECT_TRUE(terminal.isRunning());
}

} // namespace
