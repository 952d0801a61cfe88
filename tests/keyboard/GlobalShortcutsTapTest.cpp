/*
 * Drives a GlobalShortcutsTap through its states (waiting, bound, refused, closed) with a fake
 * portal on the other side of the bus. Each fixture test starts the tap, waits for a state, then
 * has the portal signal activations and compares the calls the monitor recorded. The portal's
 * answers and signals arrive through the event loop, so a test must use reaches() or settle()
 * before it looks at results. The last test starts its own portals to check version lookup.
 */
#include "FakePortal.h"
#include "RecordingMonitor.h"

#include "Parlo/platform/keyboard/portal/GlobalShortcutsTap.h"
#include "Parlo/platform/portal/PortalVersion.h"

#include <QTest>
#include <gtest/gtest.h>

namespace ParloTesting {
namespace {

using Parlo::GlobalShortcutsTap;
using State = GlobalShortcutsTap::State;
using Calls = std::vector<std::string>;

// The portal tap under a real shortcut monitor, against the fake portal on the test's
// private session bus.
class PortalTap : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test goes on without a
    // portal.
    void SetUp() override { ASSERT_TRUE(portal_.running()); }

    // The monitor owns the tap; tap_ is kept to read its state and to change its combination, and
    // is valid only as long as monitor_ is.
    RecordingMonitor& start(const QString& combo) {
        auto tap = std::make_unique<GlobalShortcutsTap>(QDBusConnection::sessionBus(), status_);
        tap_ = tap.get();
        monitor_ = std::make_unique<RecordingMonitor>(std::move(tap), combo);
        return *monitor_;
    }
    // Keeps the event loop running for up to 5 seconds and returns early once the state is
    // reached.
    bool reaches(State state) {
        return QTest::qWaitFor([&] { return tap_->state() == state; }, 5000);
    }
    // Lets the portal's signals arrive.
    void settle() { QTest::qWait(100); }

    // Declared first and so destroyed last: the tap goes away while its portal is still on the
    // bus.
    FakePortal portal_;
    std::shared_ptr<Parlo::KeyboardTapStatus> status_ =
        std::make_shared<Parlo::KeyboardTapStatus>();
    GlobalShortcutsTap* tap_ = nullptr;
    std::unique_ptr<RecordingMonitor> monitor_;
};

TEST_F(PortalTap, BindsTheCombinationAndTurnsActivationIntoPressAndRelease) {
    RecordingMonitor& m = start(QStringLiteral("⌃ ⌥ K"));
    // No event has been handled since the start, so the portal's answer can't have been seen yet.
    EXPECT_EQ(tap_->state(), State::waiting);
    ASSERT_TRUE(reaches(State::bound));
    EXPECT_EQ(portal_.lastPreferredTrigger(), QStringLiteral("CTRL+ALT+k"));
    EXPECT_TRUE(status_->advice().startsWith(QStringLiteral("Hold CTRL+ALT+k to dictate.")));

    portal_.press(QStringLiteral("dictate"));
    settle();
    EXPECT_EQ(m.calls, (Calls{"press"}));
    EXPECT_TRUE(m.monitor().held());
    portal_.release(QStringLiteral("dictate"));
    settle();
    EXPECT_EQ(m.calls, (Calls{"press", "release"}));

    // The hold is over, so the stray release adds nothing and only the "cancel" shortcut shows up,
    // as an escape.
    m.nextGesture();
    portal_.release(QStringLiteral("dictate")); // a release without a press changes nothing
    portal_.press(QStringLiteral("cancel"));
    settle();
    EXPECT_EQ(m.calls, (Calls{"press", "release", "escape"}));
}

TEST_F(PortalTap, BindsFnAsRightControl) {
    RecordingMonitor& m = start(QStringLiteral("Fn"));
    ASSERT_TRUE(reaches(State::bound));
    EXPECT_EQ(portal_.lastPreferredTrigger(), QStringLiteral("Control_R"));
    portal_.press(QStringLiteral("dictate"));
    portal_.release(QStringLiteral("dictate"));
    settle();
    EXPECT_EQ(m.calls, (Calls{"press", "release"}));
}

TEST_F(PortalTap, ARefusedBindingIsAStateOfItsOwn) {
    // Set before start(), because starting the tap is what sends the request this answer is for.
    portal_.setBindResponse(1);
    RecordingMonitor& m = start(QStringLiteral("⌃ ⌥ K"));
    ASSERT_TRUE(reaches(State::refused));
    EXPECT_TRUE(status_->advice().contains(QStringLiteral("did not allow")));
    // The fake may still signal an activation, but a refused tap must not turn it into a press.
    portal_.press(QStringLiteral("dictate"));
    settle();
    EXPECT_TRUE(m.calls.empty());

    // A new combination asks again.
    portal_.setBindResponse(0);
    tap_->setCombination(QStringLiteral("⌃ ⌥ J"));
    ASSERT_TRUE(reaches(State::bound));
    EXPECT_EQ(portal_.lastPreferredTrigger(), QStringLiteral("CTRL+ALT+j"));
}

// No release is sent here: losing the session must itself end the hold, or dictation would go on
// with nothing left to stop it. A later press on the closed session leaves the two recorded calls
// as they were.
TEST_F(PortalTap, AClosedSessionEndsTheHoldAndStaysClosed) {
    RecordingMonitor& m = start(QStringLiteral("⌃ ⌥ K"));
    ASSERT_TRUE(reaches(State::bound));
    portal_.press(QStringLiteral("dictate"));
    settle();
    portal_.closeSession();
    ASSERT_TRUE(reaches(State::closed));
    EXPECT_EQ(m.calls, (Calls{"press", "release"}));
    EXPECT_TRUE(status_->advice().contains(QStringLiteral("ended")));
    m.nextGesture();
    portal_.press(QStringLiteral("dictate"));
    settle();
    EXPECT_EQ(m.calls, (Calls{"press", "release"}));
}

// Uses no fixture, since the first check needs a bus without a portal. Each block's portal gives
// up the bus name at the closing brace, which lets the next one claim it.
TEST(PortalVersion, ReadsTheVersionOfEachInterfaceAndZeroWhenAbsent) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const std::chrono::milliseconds timeout(1000);
    EXPECT_EQ(Parlo::portalVersion(bus, Parlo::PortalNames::globalShortcuts, timeout), 0u);
    {
        FakePortal portal({{QStringLiteral("global_shortcuts_version"), 1},
                           {QStringLiteral("remote_desktop_version"), 2}});
        ASSERT_TRUE(portal.running());
        EXPECT_EQ(Parlo::portalVersion(bus, Parlo::PortalNames::globalShortcuts, timeout), 1u);
        EXPECT_EQ(Parlo::portalVersion(bus, Parlo::PortalNames::remoteDesktop, timeout), 2u);
    }
    {
        // A portal that is running but reports version 0 reads the same as one that isn't there.
        FakePortal portal({{QStringLiteral("global_shortcuts_version"), 0}});
        ASSERT_TRUE(portal.running());
        EXPECT_EQ(Parlo::portalVersion(bus, Parlo::PortalNames::globalShortcuts, timeout), 0u);
    }
}

} // namespace
} // namespace ParloTesting
