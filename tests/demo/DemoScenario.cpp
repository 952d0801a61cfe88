/*
 * Puts the real dictation controller, view model and panel on top of fake input, inserter and
 * rewriter objects, and steers them into a named state. The constructor wires everything together,
 * and play() then adjusts the fakes or the scenario's own settings and starts a dictation. The
 * controller reads those settings through callbacks, so changes made after construction still take
 * effect. State changes flow from the controller to the panel.
 */
#include "DemoScenario.h"

#include "ParloCore/dictation/SystemClock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <cmath>

using ParloCore::DictationController;
using ParloCore::InsertionBlock;
using ParloCore::RewriteAvailability;

namespace {

// The markup in both texts lets the demo show that the panel displays it as plain characters.
const QString transcript = QStringLiteral(
    "so um I think we should move the meeting to thursday because the team is <b>busy</b>");
const QString polished = QStringLiteral(
    "I think we should move the meeting to Thursday, because the team is <b>busy</b>.");

} // namespace

DemoScenario::DemoScenario() {
    input_->transcript = transcript;
    rewriter_->results.insert(QStringLiteral("polished"), polished);
    rewriter_->results.insert(QStringLiteral("concise"),
                              QStringLiteral("Move the meeting to Thursday; the team is busy."));

    DictationController::Arguments arguments;
    arguments.input = input_;
    arguments.inserter = inserter_;
    arguments.rewriter = rewriter_;
    // dictate() releases right after pressing, so no minimum length may be asked of a capture.
    arguments.minimumCapture = 0;
    // Captures this and reads the member on each call, so play() can switch the review off after
    // the controller is built.
    arguments.reviewBeforeInserting = [this] { return review_; };
    // Long enough that the toast stays on view for as long as the demo is looked at.
    arguments.toastDuration = std::chrono::hours(1);
    arguments.dictionary = [] { return QStringList{QStringLiteral("Parlo")}; };
    arguments.onDelivered = [](const ParloCore::Delivery&) {};
    arguments.onUndone = [] {};
    arguments.defaultPreset = [this] { return defaultPreset_; };
    // The chosen preset is kept only in this object and is forgotten when the demo ends.
    arguments.savePreset = [this](const QString& key) { defaultPreset_ = key; };
    arguments.microphoneGranted = [this] { return microphone_; };
    // Unlike the fakes, this writes to the real clipboard of the desktop.
    arguments.copy = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    controller_ = std::make_unique<DictationController>(std::move(arguments),
                                                        std::make_shared<ParloCore::SystemClock>());
    // The callback lifts the inserter's block and lets the view model look at the services again.
    // It uses viewModel_, which is still null while the view model is being constructed, so it may
    // run only afterwards.
    viewModel_ = std::make_unique<Parlo::CaptureViewModel>(*controller_, [this] {
        inserter_->block.reset();
        viewModel_->refreshServices();
    });
    panel_ = std::make_unique<Parlo::CapturePanel>(*viewModel_, nullptr);
    // Connected once the panel exists, because the handler dereferences panel_ on every state
    // change.
    controller_->onStateChange = [this](const ParloCore::DictationState& state) {
        panel_->update(state);
    };

    // One level every 40 ms makes 25 a second. The timer is only prepared here; the "capturing"
    // state starts it.
    levelTimer_.setInterval(40);
    QObject::connect(&levelTimer_, &QTimer::timeout, [this] { feedLevels(); });
}

QStringList DemoScenario::stateNames() {
    return {QStringLiteral("capturing"),        QStringLiteral("transcribing"),
            QStringLiteral("rewriting"),        QStringLiteral("preview"),
            QStringLiteral("preview-literal"),  QStringLiteral("preview-rewriting"),
            QStringLiteral("preview-failed"),   QStringLiteral("preview-unavailable"),
            QStringLiteral("blocked-secure"),   QStringLiteral("blocked-accessibility"),
            QStringLiteral("blocked-nofield"),  QStringLiteral("inserted-toast"),
            QStringLiteral("inserted"),         QStringLiteral("failed"),
            QStringLiteral("microphone-needed")};
}

void DemoScenario::feedLevels() {
    // There is no callback to feed until a capture has handed one to the input.
    if (input_->lastLevelCallback) {
        const double phase = levelTick_++ * 0.45;
        // The product of sine and cosine lies between 0 and 1 once made absolute, so the level
        // stays within 0.02 and 0.52. Tick 0 gives 0.02; tick 1, with phase 0.45, gives about
        // 0.11. Squaring keeps the low values low and leaves distinct peaks, much like speech.
        const double level =
            0.02 + 0.5 * std::pow(std::abs(std::sin(phase) * std::cos(phase * 0.3)), 2);
        input_->lastLevelCallback(static_cast<float>(level));
    }
}

// A whole dictation with no time between press and release; the transcript comes from the fake
// input, not from sound.
void DemoScenario::dictate() {
    controller_->press();
    controller_->release();
}

// Each setting is made before the dictation starts, because the run reads it on the way. Nothing
// is set back afterwards, so a scenario is meant to play one state. An unknown name returns false
// and changes nothing.
bool DemoScenario::play(const QString& state) {
    if (state == QLatin1String("capturing")) {
        // No release follows, so the capture stays open while the timer feeds it levels.
        controller_->press();
        levelTimer_.start();
    } else if (state == QLatin1String("transcribing")) {
        input_->holdStops = true;
        dictate();
    } else if (state == QLatin1String("rewriting")) {
        // Without a review there is no preview to show, so the held rewrite is what the panel is
        // left waiting for.
        review_ = false;
        rewriter_->holdRewrites = true;
        dictate();
    } else if (state == QLatin1String("preview")) {
        dictate();
    } else if (state == QLatin1String("preview-editing")) {
        dictate();
        // The review item is reached through the root object's contentItem property and its
        // function is called by name. Renaming either in QML breaks this state without a compile
        // error.
        QObject* review = panel_->window().rootObject()->property("contentItem").value<QObject*>();
        QMetaObject::invokeMethod(review, "toggleEditing");
    } else if (state == QLatin1String("preview-literal")) {
        defaultPreset_ = QStringLiteral("literal");
        dictate();
    } else if (state == QLatin1String("preview-rewriting")) {
        rewriter_->holdRewrites = true;
        dictate();
    } else if (state == QLatin1String("preview-failed")) {
        rewriter_->error = QStringLiteral("The model did not answer");
        dictate();
    } else if (state == QLatin1String("preview-unavailable")) {
        // Set as a value rather than an error: here the rewriter reports beforehand that it cannot
        // be used, while "preview-failed" lets a rewrite start and fail.
        rewriter_->availabilityValue =
            RewriteAvailability::unavailable(QStringLiteral("The local language model is off"));
        dictate();
    } else if (state == QLatin1String("blocked-secure")) {
        inserter_->block = InsertionBlock::secureField;
        dictate();
    } else if (state == QLatin1String("blocked-accessibility")) {
        inserter_->block = InsertionBlock::accessibilityMissing;
        dictate();
    } else if (state == QLatin1String("blocked-nofield")) {
        inserter_->block = InsertionBlock::noFocusedField;
        dictate();
    } else if (state == QLatin1String("inserted-toast")) {
        review_ = false;
        dictate();
    } else if (state == QLatin1String("inserted")) {
        // The literal preset needs no rewrite, so the text is ready for the explicit insert() that
        // follows the dictation.
        defaultPreset_ = QStringLiteral("literal");
        dictate();
        controller_->insert();
    } else if (state == QLatin1String("failed")) {
        input_->stopError = QStringLiteral("The recogniser stopped unexpectedly.");
        dictate();
    } else if (state == QLatin1String("microphone-needed")) {
        // Pressing is enough here, since the permission is asked for through microphoneGranted and
        // no capture needs to be finished.
        microphone_ = false;
        controller_->press();
    } else {
        return false;
    }
    return true;
}
