/*
 * Wires a DictationController to the fakes and records what it reports. The callbacks for settings
 * read the harness's fields when they are called, so a test can change review, terms, preset or
 * microphone between steps without building a new controller. dictate drives one capture on the
 * manual clock, and stateKinds strips the payload from the recorded states so that sequences can
 * be compared.
 */
#include "ControllerHarness.h"

using namespace ParloCore;

ControllerHarness::ControllerHarness() {
    DictationController::Arguments arguments;
    arguments.input = input;
    arguments.inserter = inserter;
    arguments.rewriter = rewriter;
    arguments.minimumCapture = 0.3;
    arguments.reviewBeforeInserting = [this] { return review; };
    arguments.toastDuration = std::chrono::milliseconds(4000);
    arguments.dictionary = [this] { return terms; };
    arguments.onDelivered = [this](const Delivery& delivery) { deliveries.push_back(delivery); };
    arguments.onUndone = [this] { ++undoneCount; };
    arguments.defaultPreset = [this] { return defaultPreset; };
    arguments.savePreset = [this](const QString& key) {
        savedPresets.append(key);
        // The saved choice becomes the default as well, so the next dictation starts with it.
        defaultPreset = key;
    };
    arguments.microphoneGranted = [this] { return microphone; };
    arguments.copy = [this](const QString& text) { copied.append(text); };
    controller = std::make_unique<DictationController>(std::move(arguments), clock);
    controller->onStateChange = [this](const DictationState& state) { states.push_back(state); };
}

void ControllerHarness::dictate(std::chrono::milliseconds held) {
    controller->press();
    clock->advance(held);
    controller->release();
}

QList<ControllerHarness::Kind> ControllerHarness::stateKinds() const {
    QList<Kind> kinds;
    for (const DictationState& state : states)
        kinds.append(state.kind);
    return kinds;
}
