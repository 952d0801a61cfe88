#include "ShortcutRecording.h"

namespace Parlo {

ShortcutRecording::ShortcutRecording(QObject* parent)
    : QObject(parent)
    , recorder_([this](const QString& combo) { emit recorded(combo); },
                monitor_.asLocalKeyMonitor()) {
    connect(&recorder_, &ParloCore::ShortcutRecorder::recordingChanged, this,
            &ShortcutRecording::recordingChanged);
}

} // namespace Parlo
