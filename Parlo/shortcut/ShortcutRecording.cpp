/*
 * Feeds the recorder from the application's key monitor and passes its results on as Qt signals:
 * `recorded` for a combination, `recordingChanged` when recording starts or stops.
 */
#include "ShortcutRecording.h"

#include "ParloCore/shortcut/ComboDisplayName.h"

namespace Parlo {

ShortcutRecording::ShortcutRecording(QObject* parent)
    : QObject(parent)
    , recorder_([this](const QString& combo) { emit recorded(combo); },
                monitor_.asLocalKeyMonitor()) {
    connect(&recorder_, &ParloCore::ShortcutRecorder::recordingChanged, this,
            &ShortcutRecording::recordingChanged);
}

QString ShortcutRecording::displayName(const QString& combo) const {
    return ParloCore::comboDisplayName(combo);
}

} // namespace Parlo
