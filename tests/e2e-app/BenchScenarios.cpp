/*
 * Builds and tears down the bench, target and spoken sentence that a suite shares, starts parlo on
 * that bench and dictates the sentence. startBench() must run before a fixture is constructed,
 * because the fixture's keyboard and microphone members dereference bench_.
 */
#include "BenchScenarios.h"

#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "bench/SpeechSamples.h"

namespace ParloBench {

void BenchScenarios::startBench(const QString& sentence) {
    bench_ = new DesktopBench;
    bench_->start();
    bench_->applyToThisProcess();
    target_ = new BenchTarget(*bench_);
    speech_ = new SpeechSample(
        SpeechSamples::synthesize(sentence, bench_->filePath(QStringLiteral("sentence.wav"))));
}

void BenchScenarios::stopBench() {
    // Reverse order of creation, since the target was built on the bench.
    delete speech_;
    delete target_;
    delete bench_;
    speech_ = nullptr;
    target_ = nullptr;
    bench_ = nullptr;
}

std::unique_ptr<ParloOnBench> BenchScenarios::startParlo(ParloOnBench::Options options) {
    auto parlo = std::make_unique<ParloOnBench>(*bench_, std::move(options));
    parlo->start();
    return parlo;
}

void BenchScenarios::dictateHolding() {
    keyboard_.keyDown(shortcutKey);
    pause(150);
    microphone_.play(speech_->wavPath);
    // The sound server hands the recorder its last buffer up to 100 ms after playback ends.
    pause(250);
    keyboard_.keyUp(shortcutKey);
}

} // namespace ParloBench
