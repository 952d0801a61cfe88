/*
 * Adapts the desktop's Permissions, plus a callback for the shortcut question, to the
 * SetupPermissions interface.
 */
#pragma once

#include "Parlo/setup/SetupPermissions.h"

#include <functional>

namespace Parlo {

class Permissions;

// What the Setup window needs of the desktop's permissions.
class DesktopSetupPermissions final : public SetupPermissions {
public:
    // `shortcutTaken` answers isShortcutTaken.
    DesktopSetupPermissions(Permissions& permissions, std::function<bool()> shortcutTaken)
        : permissions_(permissions)
        , shortcutTaken_(std::move(shortcutTaken)) {}

    MicrophoneStatus microphoneStatus() override;
    QCoro::Task<> requestMicrophone() override;
    bool isAccessibilityTrusted() override;
    bool typingNeedsAccessibility() override;
    void requestAccessibility() override;
    void openSettings(Permission permission) override;
    bool isShortcutTaken() override { return shortcutTaken_(); }

private:
    // Not owned; has to outlive this object.
    Permissions& permissions_;
    // Has to hold a callable: isShortcutTaken invokes it directly, and an empty std::function
    // throws std::bad_function_call.
    std::function<bool()> shortcutTaken_;
};

} // namespace Parlo
