#pragma once

#include "MicrophoneStatus.h"
#include "Permission.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace Parlo {

// What the desktop allows Parlo to do, and the way to the settings that change it. Main thread
// only. Nothing here fails visibly: a missing answer counts as not granted, not on, or none.
class Permissions {
public:
    virtual ~Permissions() = default;

    // The last known answer; `requestMicrophone` asks again.
    virtual MicrophoneStatus microphoneStatus() const = 0;
    // Starts asking again in the background, unless a question is under way; returns at once.
    virtual void recheckMicrophone() = 0;
    virtual QCoro::Task<MicrophoneStatus> requestMicrophone() = 0;

    virtual bool isAccessibilityTrusted() = 0;
    // Whether typing depends on accessibility here. Where it does not (the compositor's own
    // keyboard types, the compositor names the window in front), accessibility only adds what
    // the focused field tells: password fields, the text before the cursor, the caret for undo.
    virtual bool typingNeedsAccessibility() const { return true; }
    // Turns the desktop's accessibility on, never the screen reader.
    virtual void requestAccessibility() = 0;

    // The answer of the last `probeSecureInput`; never probes.
    virtual bool isSecureInputActive() const = 0;
    // Whether a password prompt, a locker or another client holds the keyboard now. Only right
    // before typing: a successful probe briefly takes focus from the target and gives it back.
    virtual bool probeSecureInput() = 0;

    // The desktop's settings for the permission, or Parlo's own help about it.
    virtual void openSettings(Permission permission) = 0;

    // How Parlo shows its help about a permission, for `openSettings` on a desktop without a
    // settings program.
    void setHelp(std::function<void(Permission)> showHelp) { showHelp_ = std::move(showHelp); }

protected:
    void showHelp(Permission permission) const {
        if (showHelp_)
            showHelp_(permission);
    }

private:
    std::function<void(Permission)> showHelp_;
};

} // namespace Parlo
