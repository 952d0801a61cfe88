#include "AppController.h"

#include "Parlo/capture/CapturePanel.h"
#include "Parlo/capture/CaptureViewModel.h"
#include "Parlo/platform/PlatformFactory.h"
#include "Parlo/rewrite/LocalModelRewriter.h"
#include "Parlo/rewrite/ModelRuntimeAddress.h"
#include "Parlo/speech/ManagedWhisper.h"
#include "Parlo/speech/RecognitionSettings.h"
#include "Parlo/speech/SpeechAnalyzerInput.h"
#include "Parlo/speech/WhisperClient.h"
#include "Parlo/typing/KeystrokeInserter.h"
#include "ParloCore/dictation/DictationController.h"
#include "ParloCore/dictation/SystemClock.h"
#include "ParloCore/shortcut/ShortcutMonitor.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/HistoryOperations.h"
#include "ParloCore/store/SessionHistoryRecorder.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace Parlo {

using namespace ParloCore;

namespace {

const QString literalKey = QStringLiteral("literal");

// Escape is swallowed only while the panel shows something it cancels or dismisses.
bool escapeIsCancellable(const DictationState& state) {
    switch (state.kind) {
    case DictationState::Kind::capturing:
    case DictationState::Kind::microphoneNeeded:
    case DictationState::Kind::preview:
    case DictationState::Kind::inserted:
    case DictationState::Kind::failed:
        return true;
    default:
        return false;
    }
}

} // namespace

Settings* AppController::readSettings(ModelContainer& container) {
    try {
        return fetchOrCreateSettings(container.mainContext());
    } catch (...) {
        return nullptr;
    }
}

QStringList AppController::fetchDictionaryTerms(ModelContainer& container) {
    QStringList terms;
    try {
        for (const DictionaryEntry* entry : container.mainContext().fetch<DictionaryEntry>())
            terms.append(entry->term());
    } catch (...) {
        return {};
    }
    return terms;
}

AppController::AppController(ModelContainer& container, QObject* parent)
    : QObject(parent)
    , container_(container)
    , clock_(std::make_shared<SystemClock>()) {
    ModelContainer& store = container_;
    readSettings(store);
    try {
        sweepExpiredHistory(store.mainContext(), clock_->now());
    } catch (...) {
    }

    recorder_ = std::make_unique<SessionHistoryRecorder>(
        store.mainContext(), DictationSessionRecord::Platform::linux, [&store] {
            const Settings* settings = readSettings(store);
            return settings && settings->historyEnabled();
        });

    auto input = std::make_shared<SpeechAnalyzerInput>([&store] {
        const Settings* settings = readSettings(store);
        return settings ? settings->language() : QStringLiteral("en-US");
    });
    recognition_ = std::make_unique<RecognitionSettings>();
    whisper_ = std::make_unique<WhisperClient>(recognition_->serverUrl());
    // Points the client at the user's address, or at Parlo's own server once it is ready.
    managedWhisper_ = std::make_unique<ManagedWhisper>(*recognition_, *whisper_);
    input->useAccurateRecognition(
        {[this] { return recognition_->accurate() && managedWhisper_->usable(); }, whisper_.get(),
         clock_.get(), accurateBound});

    platform_ = makePlatformServices(SessionFacts::detect(), *clock_);
    auto inserter = std::make_shared<KeystrokeInserter>(
        *platform_.permissions, *platform_.focus, *platform_.frontmost, *platform_.typer, *clock_);

    LocalModelOptions rewriterOptions;
    rewriterOptions.baseUrl = ModelRuntimeAddress::fromEnvironment();
    rewriter_ = std::make_shared<LocalModelRewriter>(
        [&store](const QString& key) { return resolveStyleInstruction(store.mainContext(), key); },
        rewriterOptions);

    DictationController::Arguments arguments;
    arguments.input = input;
    arguments.inserter = inserter;
    arguments.rewriter = rewriter_;
    arguments.minimumCapture = 0.3;
    arguments.reviewBeforeInserting = [&store] {
        const Settings* settings = readSettings(store);
        return settings && settings->reviewBeforeInserting();
    };
    arguments.toastDuration = std::chrono::seconds(4);
    arguments.dictionary = [&store] { return fetchDictionaryTerms(store); };
    arguments.onDelivered = [this](const Delivery& delivery) { recorder_->record(delivery); };
    arguments.onUndone = [this] { recorder_->markLastUndone(); };
    arguments.defaultPreset = [&store] {
        const Settings* settings = readSettings(store);
        return settings ? settings->preferredRewritePresetKey().value_or(literalKey) : literalKey;
    };
    arguments.savePreset = [&store](const QString& key) {
        if (Settings* settings = readSettings(store))
            settings->setPreferredRewritePresetKey(key);
    };
    arguments.microphoneGranted = [this] {
        // The answer kept fresh by the sound server's events; asking again costs the press
        // nothing and repairs an answer those events missed.
        const bool granted =
            platform_.permissions->microphoneStatus() == MicrophoneStatus::authorized;
        platform_.permissions->recheckMicrophone();
        return granted;
    };
    arguments.copy = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    };
    controller_ = std::make_unique<DictationController>(std::move(arguments), clock_);

    viewModel_ = std::make_unique<CaptureViewModel>(*controller_, [this] {
        platform_.permissions->requestAccessibility();
        platform_.permissions->openSettings(Permission::accessibility);
    });
    panel_ =
        std::make_unique<CapturePanel>(*viewModel_, platform_.focusReturn.get(),
                                       platform_.panel.get(), platform_.panelBypassesWindowManager);
    controller_->onStateChange = [this](const DictationState& state) {
        panel_->update(state);
        if (!state.is(DictationState::Kind::preview))
            typedOnSinceReview_ = false;
        updateActionKeys();
    };
    QObject::connect(panel_.get(), &CapturePanel::reviewKeysChanged, this,
                     &AppController::updateActionKeys);

    tap_ = platform_.keyboardTap.get();
    monitor_ = std::make_unique<ShortcutMonitor>(
        [&store] {
            const Settings* settings = readSettings(store);
            return settings ? settings->shortcutKeyCombo() : QStringLiteral("Fn");
        },
        [this] { controller_->press(); }, [this] { controller_->release(); },
        [this] { return handleEscape(); }, std::move(platform_.keyboardTap), clock_);
    QObject::connect(monitor_.get(), &ShortcutMonitor::takenCombinationPressed, controller_.get(),
                     [this] {
                         controller_->showNotice(QStringLiteral(
                             "The shortcut is in use by another application. Open Parlo from "
                             "the tray → Setup → Shortcut → Change to choose another."));
                     });
    monitor_->setReturnHandler([this] { return handleReturn(); });
    QObject::connect(monitor_.get(), &ShortcutMonitor::keyPassed, this, [this] {
        if (reviewKeysWanted()) {
            typedOnSinceReview_ = true;
            updateActionKeys();
        }
    });
    monitor_->start();
}

AppController::~AppController() = default;

// The review card answers Return and Escape typed in the user's application, where the focus
// stays, until the user types on there; while its editor is open the panel has them itself.
bool AppController::reviewKeysWanted() const {
    return controller_->state().is(DictationState::Kind::preview) && !typedOnSinceReview_ &&
           !panel_->editing();
}

bool AppController::escapeWanted() const {
    const DictationState& state = controller_->state();
    return state.is(DictationState::Kind::preview) ? reviewKeysWanted()
                                                   : escapeIsCancellable(state);
}

void AppController::updateActionKeys() {
    if (!tap_)
        return;
    tap_->setEscapeCancellable(escapeWanted());
    tap_->setReturnActionable(reviewKeysWanted() && panel_->insertReady());
}

// The insertion runs once the tap has let the keyboard go: while the key's grab holds it, the
// check for another client's keyboard grab would find this one.
bool AppController::handleReturn() {
    if (!reviewKeysWanted() || !panel_->insertReady())
        return false;
    QTimer::singleShot(0, panel_.get(), [panel = panel_.get()] { panel->insertFromKeyboard(); });
    return true;
}

bool AppController::handleEscape() {
    const DictationState& state = controller_->state();
    if (!escapeWanted())
        return false;
    if (state.is(DictationState::Kind::capturing))
        controller_->cancelCapture();
    else
        controller_->dismiss();
    return true;
}

void AppController::pushToTalk(const QString& command) {
    if (const std::optional<PushToTalkCommand> parsed = parsePushToTalkCommand(command))
        platform_.pushToTalk->deliver(*parsed);
    else
        qWarning("Ignoring the unknown push-to-talk command %s", qPrintable(command.left(40)));
}

} // namespace Parlo
