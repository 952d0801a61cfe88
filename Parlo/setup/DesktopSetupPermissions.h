#pragma once

#include "Parlo/setup/SetupPermissions.h"

namespace Parlo {

class Permissions;

// What the Setup window needs of the desktop's permissions.
class DesktopSetupPermissions final : public SetupPermissions {
public:
    explicit DesktopSetupPermissions(Permissions& permissions)
        : permissions_(permissions) {}

    MicrophoneStatus microphoneStatus() override;
    QCoro::Task<> requestMicrophone() override;
    bool isAccessibilityTrusted() override;
    void requestAccessibility() override;
    void openSettings(Permission permission) override;

private:
    Permissions& permissions_;
};

} // namespace Parlo
