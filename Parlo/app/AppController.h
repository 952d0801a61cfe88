#pragma once

#include "Parlo/platform/PlatformServices.h"
#include "ParloCore/store/Store.h"

#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>

namespace ParloCore {
class DictationController;
class HistoryExpiry;
class KeyboardTap;
class SessionHistoryRecorder;
class Settings;
class ShortcutMonitor;
class SystemClock;
} // namespace ParloCore

namespace Parlo {

class CapturePanel;
class CaptureViewModel;
class LocalModelRewriter;
class ManagedWhisper;
class RecognitionSettings;
class WhisperClient;

// Builds every long-lived object of the dictation path, in order, connects them with callbacks
// that read the store afresh at every call, and starts watching the shortcut. Lives until the
// process ends; main thread only.
class AppController : public QObject {
    Q_OBJECT

public:
    // How long after release the Whisper server's missing segments are waited for.
    static constexpr std::chrono::milliseconds accurateBound{2'000};
    // How often expired history is looked for while no window shows it.
    static constexpr std::chrono::milliseconds historySweepInterval{std::chrono::hours(1)};

    explicit AppController(ParloCore::ModelContainer& container, QObject* parent = nullptr);
    ~AppController() override;

    // The Escape and Return keys while the monitor watches: true when they were consumed.
    bool handleEscape();
    bool handleReturn();
    // A review card key (ReviewKeys) typed in the user's application: true when consumed.
    bool handleAction(const QString& combo);
    // Puts the most recent dictation's text (DictationController::lastText) on the clipboard;
    // false when there is none yet.
    bool copyLastDictation();
    // A `parlo --ptt` command from another process; unknown commands are ignored.
    void pushToTalk(const QString& command);

    // The settings row, or null when the store cannot give one.
    static ParloCore::Settings* readSettings(ParloCore::ModelContainer& container);
    // Every dictionary term, unsorted; empty when the fetch fails.
    static QStringList fetchDictionaryTerms(ParloCore::ModelContainer& container);

    ParloCore::DictationController& controller() const { return *controller_; }
    CapturePanel& panel() const { return *panel_; }
    ParloCore::ShortcutMonitor& monitor() const { return *monitor_; }
    Permissions& permissions() const { return *platform_.permissions; }
    KeyboardTapStatus& keyboardStatus() const { return *platform_.keyboardStatus; }
    LocalModelRewriter& rewriter() const { return *rewriter_; }
    RecognitionSettings& recognition() const { return *recognition_; }
    WhisperClient& whisper() const { return *whisper_; }
    ManagedWhisper& managedWhisper() const { return *managedWhisper_; }
    WindowActivation& activation() const { return *platform_.activation; }

private:
    bool reviewKeysWanted() const;
    bool escapeWanted() const;
    // `parlo --ptt undo`: undoes while the undo offer shows, says why not when nothing else does.
    void undoByCommand();
    // Tells the tap which of Escape and Return Parlo has a use for now.
    void updateActionKeys();
    void runReviewActionSoon(const QString& action);

    ParloCore::ModelContainer& container_;
    std::shared_ptr<ParloCore::SystemClock> clock_;
    PlatformServices platform_;
    std::unique_ptr<RecognitionSettings> recognition_;
    std::unique_ptr<WhisperClient> whisper_;
    std::unique_ptr<ParloCore::HistoryExpiry> historyExpiry_;
    std::unique_ptr<ManagedWhisper> managedWhisper_;
    std::unique_ptr<ParloCore::SessionHistoryRecorder> recorder_;
    std::shared_ptr<LocalModelRewriter> rewriter_;
    std::unique_ptr<ParloCore::DictationController> controller_;
    std::unique_ptr<CaptureViewModel> viewModel_;
    std::unique_ptr<CapturePanel> panel_;
    ParloCore::KeyboardTap* tap_ = nullptr;
    std::unique_ptr<ParloCore::ShortcutMonitor> monitor_;
};

} // namespace Parlo
