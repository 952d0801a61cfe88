#pragma once

#include "KeyboardGrabProbe.h"
#include "Parlo/platform/permissions/Permissions.h"
#include "Parlo/platform/permissions/SoundServerProbe.h"
#include "Parlo/platform/permissions/SoundServerWatch.h"

namespace Parlo {

class X11Display;

// The permissions of an X11 desktop: the sound server for the microphone; the accessibility
// bus (org.a11y.Status.IsEnabled) with XTest and XInput2 for accessibility; another client's
// keyboard grab or a locked session for secure input. Main thread only.
class X11Permissions final : public Permissions {
public:
    // D-Bus calls made while deciding whether to type give up after this long.
    static constexpr int busTimeoutMilliseconds = 250;

    // Starts a first microphone check; `microphoneStatus` is `denied` until it answers. The
    // check is made again whenever the sound server appears or its sources change. Without
    // `grabsMeanSecureInput` (XWayland, whose grabs say nothing of the Wayland clients' keyboard)
    // only a locked session counts as secure input. `typingNeedsAccessibility`: see Permissions.
    explicit X11Permissions(X11Display& display, bool grabsMeanSecureInput = true,
                            bool typingNeedsAccessibility = true);

    MicrophoneStatus microphoneStatus() const override { return microphone_; }
    void recheckMicrophone() override { checkMicrophone(); }
    QCoro::Task<MicrophoneStatus> requestMicrophone() override;
    bool isAccessibilityTrusted() override;
    bool typingNeedsAccessibility() const override { return typingNeedsAccessibility_; }
    void requestAccessibility() override;
    bool isSecureInputActive() const override { return secureInput_; }
    bool probeSecureInput() override;
    void openSettings(Permission permission) override;

private:
    QCoro::Task<> checkMicrophone();
    bool accessibilityBusEnabled();

    X11Display& display_;
    bool grabsMeanSecureInput_;
    bool typingNeedsAccessibility_;
    SoundServerProbe soundServer_;
    SoundServerWatch soundServerWatch_;
    KeyboardGrabProbe grabProbe_;
    bool keyboardExtensions_ = false;
    MicrophoneStatus microphone_ = MicrophoneStatus::denied;
    bool secureInput_ = false;
};

} // namespace Parlo
