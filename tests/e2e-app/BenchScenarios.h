#pragma once

#include "ParloOnBench.h"

#include "bench/BenchKeyboard.h"
#include "bench/BenchMicrophone.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace ParloBench {

class BenchTarget;
class DesktopBench;
struct SpeechSample;

// The frame of a suite of whole-app scenarios: one desktop bench with the target application
// and one synthesised sentence for the whole suite; each scenario starts its own parlo.
class BenchScenarios : public testing::Test {
protected:
    // Right Ctrl, which plays Fn, by its keycode: given the keysym Control_R, xdotool presses
    // Left Ctrl along with it.
    static inline const QString shortcutKey = QStringLiteral("105");

    // Call from SetUpTestSuite and TearDownTestSuite.
    static void startBench(const QString& sentence);
    static void stopBench();

    std::unique_ptr<ParloOnBench> startParlo(ParloOnBench::Options options = {});
    // Holds the shortcut for as long as the sentence plays, then lets go.
    void dictateHolding();

    static inline DesktopBench* bench_ = nullptr;
    static inline BenchTarget* target_ = nullptr;
    static inline SpeechSample* speech_ = nullptr;
    BenchKeyboard keyboard_{*bench_};
    BenchMicrophone microphone_{*bench_};
};

} // namespace ParloBench
