#include "Parlo/desktop/StartupGreeting.h"
#include "Parlo/desktop/TrayPlacement.h"
#include "Parlo/platform/activation/x11/X11WindowActivation.h"

#include <gtest/gtest.h>

namespace {

using Parlo::StartupGreeting;
using Kind = StartupGreeting::Kind;

TEST(StartupGreeting, tellsTheUserOnceAndOpensSetupOnlyWhenLaunchedWithoutATray) {
    struct Case {
        const char* name;
        StartupGreeting::Start start;
        Kind kind;
    };
    // Going by the case names, the three flags are: tray present, first start, started at login.
    // With a tray the first start decides; without one a login start stays silent, even the first.
    const Case cases[] = {
        {"first start with a tray", {true, true, false}, Kind::trayMessage},
        {"first start at login with a tray", {true, true, true}, Kind::trayMessage},
        {"later start with a tray", {true, false, false}, Kind::none},
        {"later login with a tray", {true, false, true}, Kind::none},
        {"first start without a tray", {false, true, false}, Kind::setup},
        {"later launch without a tray", {false, false, false}, Kind::setup},
        {"login without a tray", {false, false, true}, Kind::none},
        {"first login without a tray", {false, true, true}, Kind::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartupGreeting::choose(c.start), c.kind) << c.name;
}

TEST(TrayPlacement, putsTheWindowBesideTheIconInsideTheScreen) {
    const QSize window(480, 600);
    constexpr int gap = Parlo::TrayPlacement::gap;
    struct Case {
        const char* name;
        QRect icon;
        QRect available;
        QPoint topLeft;
    };
    // Under or over the icon the window is centred on it: 628 + 12 - 240 = 400. Beside it the tops
    // line up, so y 400 is pulled back to 800 - 600 = 200 to keep the window on the screen.
    const Case cases[] = {
        {"top panel, right end", {1250, 0, 24, 24}, {0, 24, 1280, 776}, {800, 24 + gap}},
        {"top panel, middle", {628, 0, 25, 24}, {0, 24, 1280, 776}, {400, 24 + gap}},
        {"bottom panel", {100, 776, 24, 24}, {0, 0, 1280, 776}, {0, 776 - gap - 600}},
        {"left panel", {0, 400, 24, 24}, {24, 0, 1256, 800}, {24 + gap, 200}},
        {"right panel", {1256, 10, 24, 24}, {0, 0, 1256, 800}, {1256 - gap - 480, 10}},
        {"second screen on the right",
         {2530, 0, 24, 24},
         {1280, 24, 1280, 776},
         {2560 - 480, 24 + gap}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parlo::TrayPlacement::nextTo(window, c.icon, c.available), c.topLeft) << c.name;
}

// A tray host that reserves no room leaves its panel inside the available area.
TEST(TrayPlacement, keepsWindowsClearOfAPanelThatReservesNoRoom) {
    constexpr int gap = Parlo::TrayPlacement::gap;
    const QRect screen(0, 0, 1280, 800);
    struct Case {
        const char* name;
        QRect icon;
        QRect available;
        QRect area;
    };
    const Case cases[] = {
        {"top strip", {1257, 1, 22, 22}, screen, {0, 23 + gap, 1280, 777 - gap}},
        {"bottom strip", {100, 778, 22, 22}, screen, {0, 0, 1280, 778 - gap}},
        {"left strip", {0, 400, 24, 24}, screen, {24 + gap, 0, 1256 - gap, 800}},
        {"right strip", {1256, 400, 24, 24}, screen, {0, 0, 1256 - gap, 800}},
        {"reserved top panel",
         {1250, 0, 24, 24},
         {0, 24, 1280, 776},
         {0, 24 + gap, 1280, 776 - gap}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parlo::TrayPlacement::areaBeside(c.icon, c.available), c.area) << c.name;
}

TEST(X11WindowActivation, readsTheLaunchTimeOfAStartupId) {
    struct Case {
        const char* id;
        std::optional<unsigned long> time;
    };
    // The digits must make up a whole number from 1 to the 32-bit maximum: 4294967295 is accepted,
    // one more gives no time.
    const Case cases[] = {
        {"kde-launcher-4242-host-parlo-0_TIME123456", 123456ul},
        {"parlo-1-host_TIME4294967295", 4294967295ul},
        {"parlo-1-host_TIME4294967296", std::nullopt},
        {"parlo-1-host_TIME0", std::nullopt},
        {"parlo-1-host_TIME12abc", std::nullopt},
        {"gnome-shell/parlo/1234-0-host_TIME", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parlo::X11WindowActivation::launchTime(QString::fromUtf8(c.id)), c.time) << c.id;
}

TEST(X11WindowActivation, endsTheLaunchWithAQuotedRemoveMessage) {
    EXPECT_EQ(Parlo::X11WindowActivation::removeMessage(QStringLiteral("a-1_TIME5")),
              QByteArray("remove: ID=\"a-1_TIME5\""));
    // A quote or backslash in the id gets a backslash before it, so that a quote cannot end the
    // quoted value early.
    EXPECT_EQ(Parlo::X11WindowActivation::removeMessage(QStringLiteral("a\"b\\c")),
              QByteArray("remove: ID=\"a\\\"b\\\\c\""));
}

} // namespace
