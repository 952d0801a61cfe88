/*
 * Runs one shortcut recording at a time: `toggle` raises the flags and installs the hook, the hook
 * feeds `handleEvent`, and Fn, Escape or a usable combination leads to `stop`, which undoes both.
 * `recording_`, the process-wide flag and the hook token have to change together.
 */
#include "ShortcutRecorder.h"

#include "ComboString.h"
#include "RecordingFlag.h"

namespace ParloCore {

ShortcutRecorder::ShortcutRecorder(std::function<void(const QString&)> setCombo,
                                   LocalKeyMonitor localMonitor, QObject* parent)
    : QObject(parent)
    , setCombo_(std::move(setCombo))
    , localMonitor_(std::move(localMonitor)) {}

ShortcutRecorder::~ShortcutRecorder() {
    if (recording_)
        stop();
}

void ShortcutRecorder::toggle() {
    if (recording_) {
        stop();
        return;
    }
    setRecording(true);
    isRecordingShortcut = true;
    monitor_ = localMonitor_.install([this](const KeyEvent& event) { return handleEvent(event); });
}

void ShortcutRecorder::stop() {
    setRecording(false);
    isRecordingShortcut = false;
    // No token means no hook was installed. The removal can run from inside the hook's own
    // callback, since `handleEvent` calls `stop`.
    if (monitor_)
        localMonitor_.remove(*monitor_);
    monitor_.reset();
}

bool ShortcutRecorder::handleEvent(const KeyEvent& event) {
    if (event.type == KeyModel::flagsChanged) {
        if (event.keyCode == KeyModel::Key::function && (event.flags & KeyModel::secondaryFnFlag)) {
            setCombo_(QString(fnCombo));
            stop();
        }
        return false;
    }
    if (event.type != KeyModel::keyDown)
        return false;
    if (event.keyCode == KeyModel::Key::escape) {
        stop();
        return true;
    }
    if (const std::optional<QString> combo = comboString(event)) {
        setCombo_(*combo);
        stop();
    }
    // A key that forms no combination is swallowed too, and recording goes on.
    return true;
}

void ShortcutRecorder::setRecording(bool recording) {
    if (recording_ == recording)
        return;
    recording_ = recording;
    emit recordingChanged();
}

} // namespace ParloCore
