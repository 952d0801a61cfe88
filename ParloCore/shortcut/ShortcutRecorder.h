#pragma once

#include "KeyEvent.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace ParloCore {

// The logic of the control that records a new shortcut: while recording, the application's
// own key events go to `handleEvent`, which decides what to keep and whether to swallow.
// Main thread only.
class ShortcutRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)

public:
    // Returns true to swallow the event.
    using EventHandler = std::function<bool(const KeyEvent& event)>;
    // Installs an application-local hook for key-downs and modifier changes; returns a token
    // for `remove`, or none when no hook could be installed.
    struct LocalKeyMonitor {
        std::function<std::optional<int>(EventHandler)> install;
        std::function<void(int token)> remove;
    };

    ShortcutRecorder(std::function<void(const QString&)> setCombo, LocalKeyMonitor localMonitor,
                     QObject* parent = nullptr);
    // Stops recording, so the process-wide flag never outlives the control.
    ~ShortcutRecorder() override;

    bool recording() const { return recording_; }
    void toggle();
    void stop();
    bool handleEvent(const KeyEvent& event);

signals:
    void recordingChanged();

private:
    void setRecording(bool recording);

    std::function<void(const QString&)> setCombo_;
    bool recording_ = false;
    std::optional<int> monitor_;
    LocalKeyMonitor localMonitor_;
};

} // namespace ParloCore
