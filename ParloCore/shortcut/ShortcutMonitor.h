#pragma once

#include "KeyModel.h"
#include "KeyboardTap.h"
#include "TapEvent.h"

#include "ParloCore/dictation/Clock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace ParloCore {

// Watches the session's keyboard for the dictation shortcut ("Fn", or a key with modifiers)
// and turns it into press, release and Escape calls, with hold-to-talk and a double tap that
// latches recording on. Lives on the main thread; the tap calls `handleEvent` there.
class ShortcutMonitor : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds quickTapLimit{300};
    static constexpr std::chrono::milliseconds latchWindow{500};
    static constexpr std::chrono::milliseconds comboCacheLifetime{1000};
    static constexpr std::chrono::milliseconds tapRetryInterval{2000};

    // `onRelease` must return at once (it only schedules work); `onEscape` returns true when
    // the receiver acted on the Escape.
    ShortcutMonitor(std::function<QString()> readCombo, std::function<void()> onPress,
                    std::function<void()> onRelease, std::function<bool()> onEscape,
                    std::unique_ptr<KeyboardTap> tap, std::shared_ptr<Clock> clock,
                    QObject* parent = nullptr);
    ~ShortcutMonitor() override;

    // A bare Return goes to `onReturn` first, which returns true when it acted on it (the key
    // is then swallowed). Without one, Return passes like any other key.
    void setReturnHandler(std::function<bool()> onReturn);
    // With the "Fn" shortcut, another key going down while it is held makes the hold a chord
    // (Right Ctrl+C plays Control+C): the dictation the hold started goes to `onChord`, which
    // abandons it silently, and the hold ends without a release or a quick tap.
    void setChordHandler(std::function<void()> onChord);
    // Combinations besides the shortcut that Parlo acts on now (combination strings); a press
    // of one goes to `onAction`, which returns true when it acted (the press, its repeats and
    // its release are then swallowed). The tap learns them too. Empty: none.
    void setActionHandler(std::function<bool(const QString& combo)> onAction);
    void setActionCombinations(QStringList combos);
    // Starts the tap, or retries every two seconds until the session lets it start.
    void start();
    // The tap's per-event entry: true swallows the event.
    bool handleEvent(KeyModel::EventType type, const TapEvent& event);
    const QString& currentCombo();
    // The hold and latch state machine; `at` is when the key moved on the event clock (below).
    void shortcutDown(std::chrono::nanoseconds at);
    void shortcutUp(std::chrono::nanoseconds at);
    void shortcutDown() { shortcutDown(eventClockNow()); }
    void shortcutUp() { shortcutUp(eventClockNow()); }

    bool held() const { return held_; }
    bool latched() const { return latched_; }
    bool tapStarted() const { return tap_ != nullptr; }
    const QTimer* retryTimer() const { return retry_; }
    // Another application holds the stored combination (see KeyboardTap::combinationTaken).
    bool combinationTaken() const { return backend_->combinationTaken(); }

signals:
    void combinationTakenChanged();
    // The user pressed the combination while another application holds it: no dictation
    // starts, since that application acts on the press too.
    void takenCombinationPressed();
    // A key other than Escape and Return went down and was let through: the user typed on.
    void keyPassed();

private:
    struct CachedCombo {
        QString value;
        std::chrono::nanoseconds at;
    };

    bool handleKey(KeyModel::EventType type, const TapEvent& event);
    // A bare press of Escape or Return goes to `action`; when it acts, the press and the
    // key's next release are swallowed. None when the key is not the monitor's to decide.
    static std::optional<bool> actionKeyVerdict(KeyModel::EventType type, const TapEvent& event,
                                                const std::function<bool()>& action,
                                                bool& swallowed);
    bool handleCombination(KeyModel::EventType type, const TapEvent& event);
    // None when the event is no press or release of an action combination.
    std::optional<bool> actionCombinationVerdict(KeyModel::EventType type, const TapEvent& event);
    void abandonChord();
    // Holds and taps are timed on the events' own clock when the tap stamps them. Times without
    // an event (a disabled tap) are the monitor's clock moved onto that clock by the smallest
    // difference seen between the two: the one of an event handled without delay.
    std::chrono::nanoseconds eventTime(const TapEvent& event);
    std::chrono::nanoseconds eventClockNow() const;
    static bool within(std::optional<std::chrono::nanoseconds> since, std::chrono::nanoseconds now,
                       std::chrono::nanoseconds limit);

    std::function<QString()> readCombo_;
    std::optional<CachedCombo> cached_;
    // An event came while the recorder had the keys: the next one reads the combination afresh.
    bool recordingSeen_ = false;
    std::function<void()> onPress_;
    std::function<void()> onRelease_;
    std::function<bool()> onEscape_;
    bool held_ = false;
    bool latched_ = false;
    bool ignoreRelease_ = false;
    // Empty means the distant past.
    std::optional<std::chrono::nanoseconds> pressedAt_;
    std::optional<std::chrono::nanoseconds> lastQuickTap_;
    std::optional<std::chrono::nanoseconds> eventClockOffset_;
    std::function<bool()> onReturn_;
    std::function<void()> onChord_;
    std::function<bool(const QString&)> onAction_;
    QStringList actionCombos_;
    // The key of the action combination whose press was swallowed, until it comes up.
    std::optional<KeyModel::KeyCode> swallowedActionKey_;
    // The current hold started a dictation that a chord would abandon.
    bool chordable_ = false;
    bool swallowedEscape_ = false;
    bool swallowedReturn_ = false;
    std::optional<KeyModel::KeyCode> heldKeyCode_;
    // Set once `backend_` has started.
    KeyboardTap* tap_ = nullptr;
    QTimer* retry_ = nullptr;
    std::unique_ptr<KeyboardTap> backend_;
    std::shared_ptr<Clock> clock_;
};

} // namespace ParloCore
