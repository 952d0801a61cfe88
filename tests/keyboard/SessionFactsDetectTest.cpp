/*
 * Checks what the program finds out about the desktop session it runs in. Each test points the
 * environment at a fake compositor, and in one case runs a fake portal too, then probes the
 * Wayland globals or collects all session facts. The environment is shared by the whole process,
 * so changes go through `Environment`, which puts the old values back when the fixture is
 * destroyed.
 */
#include "FakeCompositor.h"
#include "FakePortal.h"

#include "Parlo/platform/SessionFacts.h"
#include "Parlo/platform/wayland/WaylandGlobals.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ParloTesting {
namespace {

// Sets environment variables for one test and restores them afterwards.
class Environment {
public:
    // A null saved value marks a variable that was not set before, so it is removed rather than
    // left behind as an empty one.
    ~Environment() {
        for (auto it = saved_.cbegin(); it != saved_.cend(); ++it)
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
    }
    // Saves only on the first call for a name, so setting a variable twice still restores the
    // value from before the test. A null `value` unsets the variable.
    void set(const char* name, const QByteArray& value) {
        if (!saved_.contains(name))
            saved_.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

private:
    QMap<QByteArray, QByteArray> saved_;
};

class Detection : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        // A plain name in WAYLAND_DISPLAY is looked up in this directory, so it has to be set
        // before a test starts its compositor or probes.
        env_.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

    // Declared before `env_` and so destroyed after it: the variable stops naming the directory
    // before the directory is removed.
    QTemporaryDir runtime_;
    Environment env_;
};

TEST_F(Detection, ReadsTheCompositorsGlobalsInOneRoundTrip) {
    FakeCompositor compositor(
        {"wl_seat", "zwp_virtual_keyboard_manager_v1", "zwlr_data_control_manager_v1"});
    ASSERT_FALSE(compositor.socketName().isEmpty());
    env_.set("WAYLAND_DISPLAY", compositor.socketName());
    const Parlo::WaylandGlobals globals = Parlo::WaylandGlobals::probe(std::chrono::seconds(2));
    EXPECT_TRUE(globals.has("zwp_virtual_keyboard_manager_v1"));
    EXPECT_TRUE(globals.has("zwlr_data_control_manager_v1"));
    // Not among the globals offered above, so `has` must tell offered from missing ones.
    EXPECT_FALSE(globals.has("zwp_input_method_manager_v2"));
}

TEST_F(Detection, GivesUpOnACompositorThatDoesNotAnswer) {
    // With `false` the compositor takes no part in the round trip, and the probe has to end by its
    // own timeout.
    FakeCompositor compositor({"zwp_virtual_keyboard_manager_v1"}, false);
    env_.set("WAYLAND_DISPLAY", compositor.socketName());
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(
        Parlo::WaylandGlobals::probe(std::chrono::milliseconds(300)).interfaces().isEmpty());
    // The limit lies well above the 300 ms timeout to leave room for a slow machine, while still
    // catching a probe that hangs.
    EXPECT_LT(timer.elapsed(), 2000);
    // No socket has this name, so connecting fails; the result is the same empty list as after a
    // timeout.
    env_.set("WAYLAND_DISPLAY", "no-such-compositor");
    EXPECT_TRUE(
        Parlo::WaylandGlobals::probe(std::chrono::milliseconds(300)).interfaces().isEmpty());
}

TEST_F(Detection, CollectsTheFactsOfASwaySession) {
    FakeCompositor compositor({"zwp_virtual_keyboard_manager_v1", "zwlr_data_control_manager_v1"});
    FakePortal portal({{QStringLiteral("global_shortcuts_version"), 0},
                       {QStringLiteral("remote_desktop_version"), 2}});
    ASSERT_TRUE(portal.running());
    env_.set("XDG_SESSION_TYPE", "wayland");
    env_.set("WAYLAND_DISPLAY", compositor.socketName());
    env_.set("XDG_CURRENT_DESKTOP", "sway");
    env_.set("SWAYSOCK", "/run/user/1000/sway-ipc.sock");
    // The null array unsets the variable, in case the tests themselves run under Hyprland.
    env_.set("HYPRLAND_INSTANCE_SIGNATURE", QByteArray());

    const Parlo::SessionFacts facts = Parlo::SessionFacts::detect();
    EXPECT_TRUE(facts.isWayland());
    EXPECT_EQ(facts.currentDesktop, QByteArray("sway"));
    EXPECT_TRUE(facts.swaySocket);
    EXPECT_FALSE(facts.hyprlandInstance);
    EXPECT_TRUE(facts.virtualKeyboardManager);
    EXPECT_TRUE(facts.dataControlManager);
    EXPECT_EQ(facts.globalShortcutsPortal, 0u);
    EXPECT_EQ(facts.remoteDesktopPortal, 2u);
    EXPECT_EQ(facts.desktopFamily(), Parlo::SessionFacts::DesktopFamily::wlroots);
}

} // namespace
} // namespace ParloTesting
