/*
 * Feeds a keyboard tap into a real shortcut monitor on a manual clock and turns the monitor's
 * callbacks into strings in `calls`.
 */
#include "RecordingMonitor.h"

namespace ParloTesting {

// `clock_` is declared before `monitor_`, so it exists when passed here. The callbacks hold
// `this`, so the object must stay where it was built.
RecordingMonitor::RecordingMonitor(std::unique_ptr<ParloCore::KeyboardTap> tap, QString combo)
    : monitor_(std::make_unique<ParloCore::ShortcutMonitor>([combo] { return combo; },
                                                            [this] { calls.push_back("press"); },
                                                            [this] { calls.push_back("release"); },
                                                            [this] {
                                                                calls.push_back("escape");
                                                                return cancellable_;
                                                            },
                                                            std::move(tap), clock_)) {
    clock_->advance(std::chrono::seconds(10));
    monitor_->start();
}

} // namespace ParloTesting
