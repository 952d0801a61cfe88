/*
 * Tests two decisions behind typing on X11 without an X server. methodFor picks from three flags
 * how to find out whether a window responds. IdleAction runs a callback 3 s after idle() unless
 * busy() or another idle() comes first, and a ManualClock moves its time by hand.
 */
#include "fakes/ManualClock.h"

#include "Parlo/platform/typer/x11/IdleAction.h"
#include "Parlo/platform/x11/WindowPing.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Parlo::IdleAction;
using Parlo::WindowPing;

namespace {

TEST(WindowPing, PingsOnlyWindowsThatListThePingProtocol) {
    struct Case {
        const char* name;
        bool windowKnown;
        bool listsPing;
        bool silentBefore;
        WindowPing::Method method;
    };
    // Ping is expected just for a known window that lists the protocol and has not been silent
    // before.
    const std::vector<Case> cases = {
        {"a toolkit window listing _NET_WM_PING", true, true, false, WindowPing::Method::ping},
        {"xterm lists only WM_DELETE_WINDOW", true, false, false,
         WindowPing::Method::serverRoundTrip},
        {"a window that never answered", true, true, true, WindowPing::Method::serverRoundTrip},
        {"no active window", false, false, false, WindowPing::Method::serverRoundTrip},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPing::methodFor(c.windowKnown, c.listsPing, c.silentBefore), c.method)
            << c.name;
}

// The spare keys are freed this way: never while a typing (and a bind waiting for a ping within
// it) is under way, however long that takes.
TEST(IdleAction, NeverRunsWhileBusy) {
    ParloTesting::ManualClock clock;
    int runs = 0;
    IdleAction restore(clock, 3000ms, [&] { ++runs; });

    restore.busy();
    clock.advance(10s);
    EXPECT_EQ(runs, 0) << "a typing that takes long";

    restore.idle();
    clock.advance(2999ms);
    EXPECT_EQ(runs, 0);
    clock.advance(1ms);
    EXPECT_EQ(runs, 1);

    restore.idle();
    clock.advance(2000ms);
    restore.busy(); // the next typing starts while the countdown runs, its bind waits 3.9 s
    clock.advance(3900ms);
    EXPECT_EQ(runs, 1) << "the countdown of the previous typing must not fire";
    restore.idle();
    // The second idle() comes 1 s into the countdown. At 1000 + 2999 ms the first one would long
    // have fired.
    clock.advance(1000ms);
    restore.idle();
    clock.advance(2999ms);
    EXPECT_EQ(runs, 1) << "each idle starts afresh";
    clock.advance(1ms);
    EXPECT_EQ(runs, 2);
}

TEST(IdleAction, DoesNothingOnceDestroyed) {
    ParloTesting::ManualClock clock;
    int runs = 0;
    {
        // The inner block destroys the action during its countdown, while the clock lives on and
        // passes the deadline.
        IdleAction restore(clock, 3000ms, [&] { ++runs; });
        restore.idle();
    }
    clock.advance(5s);
    EXPECT_EQ(runs, 0);
}

} // namespace
