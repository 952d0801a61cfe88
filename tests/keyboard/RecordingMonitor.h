#pragma once

#include "fakes/ManualClock.h"

#include "ParloCore/shortcut/ShortcutMonitor.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace ParloTesting {

// A real shortcut monitor over the tap under test that writes down its calls: "press",
// "release" and "escape". Its clock moves only when told, a second per `nextGesture`, so that
// separate gestures never count as quick taps or latches.
class RecordingMonitor {
public:
    explicit RecordingMonitor(std::unique_ptr<ParloCore::KeyboardTap> tap,
                              QString combo = QStringLiteral("Fn"));

    void nextGesture() { clock_->advance(std::chrono::seconds(1)); }
    // True while something is cancellable (what the Escape callback answers).
    void setCancellable(bool cancellable) { cancellable_ = cancellable; }

    ParloCore::ShortcutMonitor& monitor() { return *monitor_; }
    std::vector<std::string> calls;

private:
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    bool cancellable_ = true;
    std::unique_ptr<ParloCore::ShortcutMonitor> monitor_;
};

} // namespace ParloTesting
