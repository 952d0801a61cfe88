/*
 * Checks that text typed through the virtual keyboard arrives unchanged in each kind of window and
 * that undo removes it. The suite shares one sway session and one typer, while each test opens its
 * own window.
 */
#include "SwaySuite.h"
#include "WaylandTyping.h"

#include "Parlo/platform/typer/wayland/VirtualKeyboardTyper.h"
#include "ParloCore/dictation/SystemClock.h"

#include <gtest/gtest.h>
#include <memory>

namespace ParloTesting {
namespace {

constexpr int arrivalTimeoutMs = 10000;

class SwayTyping : public SwaySuite, public testing::WithParamInterface<SwayTargetKind> {
protected:
    static void SetUpTestSuite() {
        startDesktop();
        // Without a session `typer_` stays null, which is fine because SetUp() then skips every
        // test.
        if (started())
            typer_ = std::make_unique<Parlo::VirtualKeyboardTyper>(clock_);
    }
    static void TearDownTestSuite() {
        // The typer goes before the compositor it is used with.
        typer_.reset();
        stopDesktop();
    }

    static inline ParloCore::SystemClock clock_;
    static inline std::unique_ptr<Parlo::VirtualKeyboardTyper> typer_;
};

// Types each text in turn and checks that it arrived exactly, then takes the last one back with
// Backspace the way undo does.
TEST_P(SwayTyping, ExactTextAndUndo) {
    const auto target = desktop_->startTextTarget(GetParam().xwayland, false, GetParam().toolkit);
    QString expected;
    for (const auto& sample : WaylandTyping::samples()) {
        WaylandTyping::type(*typer_, sample.text);
        // The window is never cleared, so the samples add up: after "a" and "b" it should hold
        // "ab".
        expected += sample.text;
        EXPECT_EQ(desktop_->waitForText(target, expected, arrivalTimeoutMs).toStdString(),
                  expected.toStdString())
            << sample.name;
        // Goes on from what really arrived, so one wrong sample does not fail the ones after it.
        expected = desktop_->textOf(target);
    }
    // Types the first sample once more and undoes it; `expected` leaves it out, as the window
    // should end with the text it had before.
    const QString last = WaylandTyping::samples().front().text;
    WaylandTyping::type(*typer_, last);
    WaylandTyping::undo(*typer_, last);
    EXPECT_EQ(desktop_->waitForText(target, expected, arrivalTimeoutMs).toStdString(),
              expected.toStdString())
        << "after undo";
    EXPECT_TRUE(desktop_->keptFocus(target));
}

INSTANTIATE_TEST_SUITE_P(Targets, SwayTyping, swayTargetKinds(), swayTargetName);

} // namespace
} // namespace ParloTesting
