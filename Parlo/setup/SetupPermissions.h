#pragma once

#include "Parlo/platform/permissions/MicrophoneStatus.h"
#include "Parlo/platform/permissions/Permission.h"

#include <QCoro/QCoroTask>

namespace Parlo {

// The permission checks the Setup window shows and the ways it offers to grant them. Main
// thread only; nothing here fails visibly (a missing answer counts as not granted).
class SetupPermissions {
public:
    virtual ~SetupPermissions() = default;

    virtual MicrophoneStatus microphoneStatus() = 0;
    // Asks for the microphone (the desktop may show a prompt) and returns once it answered.
    virtual QCoro::Task<> requestMicrophone() = 0;
    virtual bool isAccessibilityTrusted() = 0;
    // Whether Parlo can type here only with accessibility on; where it can without, the
    // permission adds password fields, the text before the cursor and undo's caret check.
    virtual bool typingNeedsAccessibility() { return true; }
    // Asks the desktop to turn accessibility on; the answer is not awaited.
    virtual void requestAccessibility() = 0;
    // Opens the desktop's settings where the permission is granted.
    virtual void openSettings(Permission permission) = 0;
    // Whether another application holds the stored shortcut combination, so that pressing it
    // reaches that application and starts no dictation.
    virtual bool isShortcutTaken() = 0;
};

} // namespace Parlo
