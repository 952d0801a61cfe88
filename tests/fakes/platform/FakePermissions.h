/*
 * Plays the platform's permissions from public fields that a test sets before or between calls,
 * and counts microphone rechecks and secure input probes.
 */
#pragma once

#include "Parlo/platform/permissions/Permissions.h"

namespace ParloTyping {

// Permissions set by the test. `probeSecureInput` reports `secureInputOnProbe`.
class FakePermissions final : public Parlo::Permissions {
public:
    Parlo::MicrophoneStatus microphoneStatus() const override { return microphone; }
    void recheckMicrophone() override { ++microphoneChecks; }
    QCoro::Task<Parlo::MicrophoneStatus> requestMicrophone() override {
        co_return Parlo::MicrophoneStatus(microphone);
    }
    bool isAccessibilityTrusted() override { return trusted; }
    bool typingNeedsAccessibility() const override { return typingNeedsIt; }
    // Grants at once: the next isAccessibilityTrusted() returns true.
    void requestAccessibility() override { trusted = true; }
    bool isSecureInputActive() const override { return secureInput; }
    // Overwrites `secureInput`, so isSecureInputActive() reports the probed value from then on:
    // with `secureInputOnProbe` true and `secureInput` false, one probe makes both methods return
    // true.
    bool probeSecureInput() override {
        ++probes;
        secureInput = secureInputOnProbe;
        return secureInput;
    }
    void openSettings(Parlo::Permission) override {}

    Parlo::MicrophoneStatus microphone = Parlo::MicrophoneStatus::authorized;
    bool trusted = true;
    bool typingNeedsIt = true;
    bool secureInput = false;
    bool secureInputOnProbe = false;
    int probes = 0;
    int microphoneChecks = 0;
};

} // namespace ParloTyping
