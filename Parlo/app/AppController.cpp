/*
 * Wires the dictation path together in the constructor and afterwards routes keys and outside
 * commands into it. A press or release goes straight to the controller; each new controller state
 * then updates the panel and the set of keys the tap may keep from the user's application. Escape,
 * Return and the review card's combinations come back through handlers that check the current
 * state again before they consume a key. The construction order matters, because later objects
 * hold references or raw pointers to earlier ones and the shortcut must not be watched before its
 * handlers are set.
 */
#include "AppController.h"

#include "Parlo/capture/CapturePanel.h"
#include "Parlo/capture/CaptureViewModel.h"
#include "Parlo/capture/ReviewKeys.h"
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
#include "ParloCore/store/HistoryExpiry.h"
#include "ParloCore/store/SessionHistoryRecorder.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace Parlo {

using namespace ParloCore;

namespace {

// The preset used when there is no settings row, and also when the row holds no preferred key.
const QString literalKey = QStringLiteral("literal");

// Escape is swallowed only while the panel shows something it cancels or dismisses.
bool escapeIsCancellable(const DictationState& state) {
    // A kind that is not listed leaves Escape to the user's application, so a new state that
    // Escape should end needs a case here.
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

// The controller's copy action and copyLastDictation both come through here, so they replace the
// clipboard in the same way.
void copyToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace

// Turns any exception into null, so every caller needs its own fallback: history and review count
// as off, the language is en-US, the preset is literal and the shortcut is Fn.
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
        // A failure halfway through also drops the terms already gathered: the caller gets the
        // whole list or none of it.
        return {};
    }
    return terms;
}

AppController::AppController(ModelContainer& container, QObject* parent)
    : QObject(parent)
    , container_(container)
    , clock_(std::make_shared<SystemClock>()) {
    // Lambdas that capture this reference by reference refer to the container itself, not to the
    // local name, so they stay valid after the constructor returns. The container must outlive
    // them.
    ModelContainer& store = container_;
    readSettings(store);
    // Parlo runs for weeks from login: expired history goes while it runs, not only at start.
    historyExpiry_ =
        std::make_unique<ParloCore::HistoryExpiry>(store.mainContext(), historySweepInterval);
    historyExpiry_->start();

    recorder_ = std::make_unique<SessionHistoryRecorder>(
        store.mainContext(), DictationSessionRecord::Platform::linux, [&store] {
            const Settings* settings = readSettings(store);
            return settings && settings->historyEnabled();
        });

    auto input = std::make_shared<SpeechAnalyzerInput>([&store] {
        const Settings* settings = readSettings(store);
        return settings ? settings->language() : QStringLiteral("en-US");
    });
    // The client starts from the address in the recognition settings, and ManagedWhisper is handed
    // both objects. The members are declared in the same order, so ManagedWhisper is destroyed
    // before the two it refers to.
    recognition_ = std::make_unique<RecognitionSettings>();
    whisper_ = std::make_unique<WhisperClient>(recognition_->serverUrl());
    // Points the client at the user's address, or at Parlo's own server once it is ready.
    managedWhisper_ = std::make_unique<ManagedWhisper>(*recognition_, *whisper_);
    // Needs both the user's choice and a usable server, and asks for both whenever the callback
    // runs. The client and the clock are passed as raw pointers and stay owned here.
    input->useAccurateRecognition(
        {[this] { return recognition_->accurate() && managedWhisper_->usable(); }, whisper_.get(),
         clock_.get(), accurateBound});

    // Has to come before the inserter, view model, panel and monitor, which are all built from
    // parts of platform_.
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
    // Delivery and undo reach the same recorder. The undo carries no delivery, so it can only
    // concern something recorded earlier.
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
        // The recheck follows the read, so what it finds counts for a later press: a grant the
        // events missed can still refuse this press and let the next one through.
        platform_.permissions->recheckMicrophone();
        return granted;
    };
    arguments.copy = copyToClipboard;
    // The arguments are moved away here, so each callback has to be set above this line.
    controller_ = std::make_unique<DictationController>(std::move(arguments), clock_);

    viewModel_ = std::make_unique<CaptureViewModel>(*controller_, [this] {
        platform_.permissions->requestAccessibility();
        platform_.permissions->openSettings(Permission::accessibility);
    });
    // The undo offer's button cannot always be clicked (on sway a click on the panel reached the
    // window underneath): where undo is a key binding, the offer names it.
    const auto readUndoHint = [this] {
        viewModel_->setUndoHint(platform_.keyboardStatus->undoHint());
    };
    QObject::connect(platform_.keyboardStatus.get(), &KeyboardTapStatus::changed, this,
                     readUndoHint);
    // The signal tells only of later changes, so the hint that holds now is read once by hand.
    readUndoHint();
    panel_ =
        std::make_unique<CapturePanel>(*viewModel_, platform_.focusReturn.get(),
                                       platform_.panel.get(), platform_.panelBypassesWindowManager);
    // Assigned after panel_ exists because the callback dereferences it. The keys come second,
    // since they depend on whether the panel is editing as well as on the state.
    controller_->onStateChange = [this](const DictationState& state) {
        panel_->update(state);
        updateActionKeys();
    };
    // Opening or closing the editor changes who owns the keys even when the controller's state
    // stays at preview.
    QObject::connect(panel_.get(), &CapturePanel::reviewKeysChanged, this,
                     &AppController::updateActionKeys);

    // Taken before the tap is moved into the monitor below, which leaves platform_.keyboardTap
    // null. The monitor owns the tap; tap_ only points at it.
    tap_ = platform_.keyboardTap.get();
    viewModel_->setReviewKeysAvailable(tap_->seesEveryKey());
    monitor_ = std::make_unique<ShortcutMonitor>(
        [&store] {
            const Settings* settings = readSettings(store);
            return settings ? settings->shortcutKeyCombo() : QStringLiteral("Fn");
        },
        [this] { controller_->press(); }, [this] { controller_->release(); },
        [this] { return handleEscape(); }, std::move(platform_.keyboardTap), clock_);
    // The controller is the context object, so this connection ends with it and the lambda cannot
    // run on a destroyed controller.
    QObject::connect(monitor_.get(), &ShortcutMonitor::takenCombinationPressed, controller_.get(),
                     [this] {
                         controller_->showNotice(QStringLiteral(
                             "The shortcut is in use by another application. Open Parlo from "
                             "the tray → Setup → Shortcut → Change to choose another."));
                     });
    QObject::connect(platform_.pushToTalk.get(), &PushToTalkInbox::holdAbandoned, controller_.get(),
                     [this] {
                         controller_->showNotice(
                             tr("Dictation cancelled: Parlo never heard the shortcut come up. "
                                "Hold it again to dictate."));
                     });
    monitor_->setReturnHandler([this] { return handleReturn(); });
    monitor_->setChordHandler([this] { controller_->cancelCapture(); });
    monitor_->setActionHandler([this](const QString& combo) { return handleAction(combo); });
    // Started last, so the first key already finds its handlers in place.
    monitor_->start();
}

// Defined here because the header only forward-declares types held by unique_ptr, and deleting
// them needs their full definitions. Members are destroyed in reverse order, so the monitor with
// its key callbacks goes before the panel and the controller they use.
AppController::~AppController() = default;

// While the review card shows, Return and Escape typed in the user's application, where the
// focus stays, are the card's, whatever else was typed there; while its editor is open the
// panel has them itself.
bool AppController::reviewKeysWanted() const {
    return controller_->state().is(DictationState::Kind::preview) && !panel_->editing();
}

// Preview needs the extra test: with the editor open, escapeIsCancellable would say true, but the
// answer is false and Escape is left to the panel.
bool AppController::escapeWanted() const {
    const DictationState& state = controller_->state();
    return state.is(DictationState::Kind::preview) ? reviewKeysWanted()
                                                   : escapeIsCancellable(state);
}

void AppController::updateActionKeys() {
    // The state callback is connected before monitor_ is built, so a call during construction ends
    // here.
    if (!monitor_)
        return;
    // Outside the review card the empty list takes the card's combinations back.
    monitor_->setActionCombinations(reviewKeysWanted() ? ReviewKeys::combos() : QStringList());
    if (!tap_)
        return;
    tap_->setEscapeCancellable(escapeWanted());
    tap_->setReturnActionable(reviewKeysWanted());
}

// The action runs once the tap has let the keyboard go: while the key's grab holds it, the
// check for another client's keyboard grab would find this one, and the editor could not take
// the focus.
void AppController::runReviewActionSoon(const QString& action) {
    // The focus may have moved to a field that takes the text, or away from one.
    viewModel_->refreshServices();
    // The panel is the context object: if it is destroyed before the event loop gets here, the
    // action is dropped.
    QTimer::singleShot(0, panel_.get(),
                       [panel = panel_.get(), action] { panel->runReviewAction(action); });
}

// Return inserts, or says why it cannot.
bool AppController::handleReturn() {
    if (!reviewKeysWanted())
        return false;
    runReviewActionSoon(QStringLiteral("insert"));
    // Consumed even if the card then declines to insert, because the action runs later and its
    // result is not waited for.
    return true;
}

bool AppController::handleAction(const QString& combo) {
    // A combination without an action, or one that arrives when the card no longer wants keys, is
    // not consumed.
    const std::optional<QString> action = ReviewKeys::actionFor(combo);
    if (!action || !reviewKeysWanted())
        return false;
    runReviewActionSoon(*action);
    return true;
}

bool AppController::handleEscape() {
    const DictationState& state = controller_->state();
    if (!escapeWanted())
        return false;
    // Only a running capture is cancelled; microphoneNeeded, preview, inserted and failed are
    // dismissed.
    if (state.is(DictationState::Kind::capturing))
        controller_->cancelCapture();
    else
        controller_->dismiss();
    return true;
}

bool AppController::copyLastDictation() {
    const std::optional<QString>& text = controller_->lastText();
    if (!text)
        return false;
    copyToClipboard(*text);
    return true;
}

void AppController::undoByCommand() {
    // In the remaining states, such as capturing or preview, the command does nothing, so no
    // notice is raised over a dictation in progress.
    const DictationState& state = controller_->state();
    if (state.is(DictationState::Kind::inserted))
        controller_->undo();
    else if (state.is(DictationState::Kind::idle) || state.is(DictationState::Kind::failed))
        controller_->showNotice(tr("Nothing to undo: the last insertion can be taken back only "
                                   "while Parlo offers to undo it."));
}

void AppController::pushToTalk(const QString& command) {
    // An unknown command gives an empty optional, which equals no command and falls through to the
    // warning. That text comes from another process, so the log takes 40 characters at most: of a
    // 200-character command, the first 40.
    const std::optional<PushToTalkCommand> parsed = parsePushToTalkCommand(command);
    if (parsed == PushToTalkCommand::undo)
        undoByCommand();
    else if (parsed)
        platform_.pushToTalk->deliver(*parsed);
    else
        qWarning("Ignoring the unknown push-to-talk command %s", qPrintable(command.left(40)));
}

} // namespace Parlo
