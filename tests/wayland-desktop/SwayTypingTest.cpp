#include "SwaySuite.h"
#include "WaylandTyping.h"

#include "Parlo/platform/typer/wayland/VirtualKeyboardTyper.h"
#include "ParloCore/dictation/SystemClock.h"

#include <gtest/gtest.h>
#include <memory>

namespace ParloTesting {
namespace {

constexpr int arrivalTimeoutMs = 10000;

class SwayTyping : public SwaySuite {
protected:
    static void SetUpTestSuite() {
        startDesktop();
        if (started())
            typer_ = std::make_unique<Parlo::VirtualKeyboardTyper>(clock_);
    }
    static void TearDownTestSuite() {
        typer_.reset();
        stopDesktop();
    }

    // Types each text in turn into a new target and checks that it arrived exactly, then takes
    // the last one back with Backspace the way undo does.
    void typeAndUndo(bool xwayland) {
        const auto target = desktop_->startTextTarget(xwayland);
        QString expected;
        for (const auto& sample : WaylandTyping::samples()) {
            WaylandTyping::type(*typer_, sample.text);
            expected += sample.text;
            EXPECT_EQ(desktop_->waitForText(target, expected, arrivalTimeoutMs).toStdString(),
                      expected.toStdString())
                << sample.name;
            expected = desktop_->textOf(target);
        }
        const QString last = WaylandTyping::samples().front().text;
        WaylandTyping::type(*typer_, last);
        WaylandTyping::undo(*typer_, last);
        EXPECT_EQ(desktop_->waitForText(target, expected, arrivalTimeoutMs).toStdString(),
                  expected.toStdString())
            << "after undo";
    }

    static inline ParloCore::SystemClock clock_;
    static inline std::unique_ptr<Parlo::VirtualKeyboardTyper> typer_;
};

TEST_F(SwayTyping, ExactTextAndUndoInNativeGtk) {
    typeAndUndo(false);
}

TEST_F(SwayTyping, ExactTextAndUndoInGtkUnderXWayland) {
    typeAndUndo(true);
}

} // namespace
} // namespace ParloTesting
