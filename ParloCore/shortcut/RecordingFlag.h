#pragma once

namespace ParloCore {

// True exactly while the shortcut recorder records a new combination. Written only by
// ShortcutRecorder, read only by ShortcutMonitor, both on the main thread.
extern bool isRecordingShortcut;

} // namespace ParloCore
