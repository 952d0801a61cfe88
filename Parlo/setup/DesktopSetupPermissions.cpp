/*
 * Passes the Setup window's permission questions and requests straight on to the Permissions
 * object. No answer is kept here, so a status is whatever that object reports at the moment of the
 * call.
 */
#include "DesktopSetupPermissions.h"

#include "Parlo/platform/permissions/Permissions.h"

namespace Parlo {

MicrophoneStatus DesktopSetupPermissions::microphoneStatus() {
    return permissions_.microphoneStatus();
}

QCoro::Task<> DesktopSetupPermissions::requestMicrophone() {
    co_await permissions_.requestMicrophone();
}

bool DesktopSetupPermissions::isAccessibilityTrusted() {
    return permissions_.isAccessibilityTrusted();
}

bool DesktopSetupPermissions::typingNeedsAccessibility() {
    return permissions_.typingNeedsAccessibility();
}

void DesktopSetupPermissions::requestAccessibility() {
    permissions_.requestAccessibility();
}

void DesktopSetupPermissions::openSettings(Permission permission) {
    permissions_.openSettings(permission);
}

} // namespace Parlo
