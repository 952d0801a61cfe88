/*
 * Keeps a copy of the entry's state for QML and brings it up to date after each change or refresh.
 */
#include "StartAtLogin.h"

#include "ParloCore/dictation/ServiceError.h"

namespace Parlo {

StartAtLogin::StartAtLogin(AutostartEntry entry, QObject* parent)
    : QObject(parent)
    , entry_(std::move(entry))
    , enabled_(entry_.isEnabled()) {}

void StartAtLogin::setEnabled(bool enabled) {
    try {
        if (enabled)
            entry_.enable();
        else
            entry_.disable();
        enabled_ = enabled;
    } catch (const ParloCore::ServiceError&) {
        // The wish was not carried out, so the file itself is asked for the state.
        enabled_ = entry_.isEnabled();
    }
    emit enabledChanged();
}

void StartAtLogin::refresh() {
    const bool enabled = entry_.isEnabled();
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    emit enabledChanged();
}

} // namespace Parlo
