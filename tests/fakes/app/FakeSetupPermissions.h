/*
 * Plays the setup permissions from public fields: status queries return what the test last stored,
 * while accessibility requests and opened settings pages are only recorded for the test to check.
 */
#pragma once

#include "Parlo/setup/SetupPermissions.h"

#include <QList>

namespace ParloTesting {

// Permissions as a test sets them. A microphone request answers with `microphoneAnswer`.
class FakeSetupPermissions : public Parlo::SetupPermissions {
public:
    Parlo::MicrophoneStatus microphoneStatus() override { return microphone; }
    QCoro::Task<> requestMicrophone() override;
    bool isAccessibilityTrusted() override { return accessibility; }
    bool typingNeedsAccessibility() override { return accessibilityNeededToType; }
    // Only counts: `accessibility` keeps its value, so a test that plays the user granting access
    // sets it itself.
    void requestAccessibility() override { ++accessibilityRequests; }
    void openSettings(Parlo::Permission permission) override { opened.append(permission); }
    bool isShortcutTaken() override { return shortcutTaken; }

    Parlo::MicrophoneStatus microphone = Parlo::MicrophoneStatus::notDetermined;
    // Separate from `microphone`, so the status before a request can differ from the answer.
    Parlo::MicrophoneStatus microphoneAnswer = Parlo::MicrophoneStatus::authorized;
    bool accessibility = false;
    bool accessibilityNeededToType = true;
    bool shortcutTaken = false;
    int microphoneRequests = 0;
    int accessibilityRequests = 0;
    QList<Parlo::Permission> opened;
};

} // namespace ParloTesting
