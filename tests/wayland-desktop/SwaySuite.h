#pragma once

#include "SwayDesktop.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace ParloTesting {

// A text window the scenarios type into: GTK 3 or Qt, native or under XWayland.
struct SwayTargetKind {
    const char* name;
    SwayDesktop::Toolkit toolkit;
    bool xwayland;
};

// Every kind, for INSTANTIATE_TEST_SUITE_P with swayTargetName.
inline auto swayTargetKinds() {
    return testing::Values(SwayTargetKind{"NativeGtk", SwayDesktop::Toolkit::gtk3, false},
                           SwayTargetKind{"GtkUnderXWayland", SwayDesktop::Toolkit::gtk3, true},
                           SwayTargetKind{"NativeQt", SwayDesktop::Toolkit::qt, false},
                           SwayTargetKind{"QtUnderXWayland", SwayDesktop::Toolkit::qt, true});
}

inline std::string swayTargetName(const testing::TestParamInfo<SwayTargetKind>& info) {
    return info.param.name;
}

// The frame of a suite that shares one sway session (starting it costs seconds): every test
// skips, saying why, where sway cannot start.
class SwaySuite : public testing::Test {
protected:
    // Starts the session with `extraConfig` and makes this process its client; does nothing
    // where sway cannot start. Call from SetUpTestSuite.
    static void startDesktop(const QString& extraConfig = {}) {
        reason_ = SwayDesktop::unavailableReason();
        if (!reason_.isEmpty())
            return;
        desktop_ = std::make_unique<SwayDesktop>(extraConfig);
        desktop_->applyToThisProcess();
    }
    static bool started() { return desktop_ != nullptr; }
    // Call last from TearDownTestSuite.
    static void stopDesktop() { desktop_.reset(); }
    void SetUp() override {
        if (!reason_.isEmpty())
            GTEST_SKIP() << reason_.toStdString();
    }

    static inline QString reason_;
    static inline std::unique_ptr<SwayDesktop> desktop_;
};

} // namespace ParloTesting
