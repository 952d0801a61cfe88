/*
 * Keeps one controller together with the fakes, settings and logs it is tied to: tests set the
 * fields, drive the controller and then read the logs. The controller's callbacks hold this
 * object's address, so a harness must stay where it was built.
 */
#pragma once

#include "ParloCore/dictation/DictationController.h"
#include "fakes/FakeRewriter.h"
#include "fakes/FakeSpeechInput.h"
#include "fakes/FakeTextInserter.h"
#include "fakes/ManualClock.h"

#include <vector>

// A controller wired to fakes and a manual clock, with everything it reports recorded.
struct ControllerHarness {
    using Kind = ParloCore::DictationState::Kind;

    ControllerHarness();

    // Press, hold for `held`, release: a whole capture up to the transcript.
    void dictate(std::chrono::milliseconds held = std::chrono::milliseconds(1000));
    QList<Kind> stateKinds() const;

    std::shared_ptr<ParloTesting::FakeSpeechInput> input =
        std::make_shared<ParloTesting::FakeSpeechInput>();
    std::shared_ptr<ParloTesting::FakeTextInserter> inserter =
        std::make_shared<ParloTesting::FakeTextInserter>();
    std::shared_ptr<ParloTesting::FakeRewriter> rewriter =
        std::make_shared<ParloTesting::FakeRewriter>();
    std::shared_ptr<ParloTesting::ManualClock> clock =
        std::make_shared<ParloTesting::ManualClock>();

    // With review off and the literal preset, a plain dictate() ends with the transcript typed.
    bool review = false;
    bool microphone = true;
    QString defaultPreset = QStringLiteral("literal");
    QStringList terms{QStringLiteral("Alpha")};
    std::vector<ParloCore::Delivery> deliveries;
    int undoneCount = 0;
    QStringList savedPresets;
    QStringList copied;
    std::vector<ParloCore::DictationState> states;

    // Declared last so that it is destroyed first, while the fields its callbacks use still exist.
    std::unique_ptr<ParloCore::DictationController> controller;
};
