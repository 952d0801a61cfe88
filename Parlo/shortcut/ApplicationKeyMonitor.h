#pragma once

#include "Parlo/platform/keyboard/KeyboardLayout.h"
#include "ParloCore/shortcut/ShortcutRecorder.h"

#include <QObject>
#include <map>
#include <optional>

namespace Parlo {

// Sees the key events of all of Parlo's windows before they do, in the key model, while at
// least one handler is installed; a handler that returns true swallows the event. This is the
// local key monitor of the shortcut recorder. Keys are named on the layout of the X server Parlo
// shows its windows on, read when the first handler is installed. Main thread only.
class ApplicationKeyMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ApplicationKeyMonitor() override;

    int install(ParloCore::ShortcutRecorder::EventHandler handler);
    void remove(int token);

    // The recorder's view of this monitor.
    ParloCore::ShortcutRecorder::LocalKeyMonitor asLocalKeyMonitor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<int, ParloCore::ShortcutRecorder::EventHandler> handlers_;
    std::optional<KeyboardLayout> layout_;
    int nextToken_ = 1;
};

} // namespace Parlo
