/*
 * Turns a keyboard tap's events into press, release, chord, Escape, Return and action calls, and
 * answers for each event whether it is swallowed. Events enter at `handleEvent`, which first
 * settles a disabled tap and a running recording, then asks `handleKey`, where Escape and Return
 * come first, action combinations next and the shortcut last. Both kinds of shortcut end in
 * `shortcutDown` and `shortcutUp`, whose shared flags tell a plain hold from a latched recording.
 * A swallowed press is remembered until the key comes up, so that its release is swallowed as
 * well.
 */
#include "ShortcutMonitor.h"

#include "ComboString.h"
#include "RecordingFlag.h"

#include <QThread>
#include <QTimer>

namespace ParloCore {

namespace {
constexpr bool pass = false;
constexpr bool swallow = true;
} // namespace

ShortcutMonitor::ShortcutMonitor(std::function<QString()> readCombo, std::function<void()> onPress,
                                 std::function<void()> onRelease, std::function<bool()> onEscape,
                                 std::unique_ptr<KeyboardTap> tap, std::shared_ptr<Clock> clock,
                                 QObject* parent)
    : QObject(parent)
    , readCombo_(std::move(readCombo))
    , onPress_(std::move(onPress))
    , onRelease_(std::move(onRelease))
    , onEscape_(std::move(onEscape))
    , backend_(std::move(tap))
    , clock_(std::move(clock)) {
    backend_->onCombinationTakenChanged([this] { emit combinationTakenChanged(); });
}

ShortcutMonitor::~ShortcutMonitor() = default;

void ShortcutMonitor::start() {
    if (tap_)
        return;
    currentCombo(); // the tap learns the combination before it starts
    const bool started = backend_->start([this](KeyModel::EventType type, const TapEvent& event) {
        return handleEvent(type, event);
    });
    if (started) {
        if (retry_) {
            // This may run inside the timer's own tick: it goes once the tick is over.
            retry_->stop();
            retry_->deleteLater();
            retry_ = nullptr;
        }
        tap_ = backend_.get();
        return;
    }
    // Later failures find the timer already running and leave it alone; its next tick calls
    // `start` again.
    if (!retry_) {
        // A child of the monitor: it dies with it, so the tick never reaches a dead monitor.
        retry_ = new QTimer(this);
        retry_->setInterval(tapRetryInterval);
        connect(retry_, &QTimer::timeout, this, &ShortcutMonitor::start);
        retry_->start();
    }
}

const QString& ShortcutMonitor::currentCombo() {
    const std::chrono::nanoseconds now = clock_->monotonic();
    // A changed setting is noticed by the first call a full second after the last read: read at
    // 10.0 s, the value is reused at 10.9 s and read again at 11.0 s. The returned reference
    // points into `cached_`, so copy it to keep it beyond the current event.
    if (cached_ && now - cached_->at < comboCacheLifetime)
        return cached_->value;
    QString value = readCombo_();
    const bool changed = !cached_ || cached_->value != value;
    cached_ = CachedCombo{std::move(value), now};
    if (changed)
        backend_->setCombination(cached_->value);
    return cached_->value;
}

bool ShortcutMonitor::handleEvent(KeyModel::EventType type, const TapEvent& event) {
    // The state here has no lock, so a call from another thread ends the program instead of
    // racing.
    if (Q_UNLIKELY(QThread::currentThread() != thread()))
        qFatal("ShortcutMonitor::handleEvent called off the main thread");

    // The two notifications are the highest event types, so one comparison catches both. The key's
    // release may go unseen while the tap is off, so a hold ends here; without that, the next
    // press would count as a repeat and be ignored.
    if (type >= KeyModel::tapDisabledByTimeout) {
        heldKeyCode_.reset();
        shortcutUp(eventClockNow());
        if (tap_)
            tap_->enable();
        return pass;
    }
    if (isRecordingShortcut) {
        recordingSeen_ = true;
        // The recorder has the keys; a hold that began before it started still ends with its
        // release, or the next press would find the shortcut down already.
        if (held_ && type != KeyModel::keyDown)
            handleKey(type, event);
        // The verdict of `handleKey` above is dropped on purpose: the recorder must get the event
        // even when it ends a hold.
        return pass;
    }
    if (recordingSeen_) {
        // The shortcut just recorded works at once, not only once the cached one has expired.
        recordingSeen_ = false;
        cached_.reset();
    }

    const bool verdict = handleKey(type, event);
    if (type == KeyModel::keyDown && verdict == pass && event.keyCode != KeyModel::Key::escape &&
        event.keyCode != KeyModel::Key::returnKey)
        emit keyPassed();
    return verdict;
}

void ShortcutMonitor::setReturnHandler(std::function<bool()> onReturn) {
    onReturn_ = std::move(onReturn);
}

void ShortcutMonitor::setChordHandler(std::function<void()> onChord) {
    onChord_ = std::move(onChord);
}

void ShortcutMonitor::setActionHandler(std::function<bool(const QString&)> onAction) {
    onAction_ = std::move(onAction);
}

void ShortcutMonitor::setActionCombinations(QStringList combos) {
    if (combos == actionCombos_)
        return;
    actionCombos_ = std::move(combos);
    backend_->setActionCombinations(actionCombos_);
}

std::optional<bool> ShortcutMonitor::actionCombinationVerdict(KeyModel::EventType type,
                                                              const TapEvent& event) {
    const bool isSwallowedKey = swallowedActionKey_ && *swallowedActionKey_ == event.keyCode;
    // Matched by key code alone, since the modifiers may come up first: after ⌃ ⌥ K, letting go of
    // Control before K still swallows K's release. It also works when the list of combinations has
    // changed in between.
    if (type == KeyModel::keyUp && isSwallowedKey) {
        swallowedActionKey_.reset();
        return swallow;
    }
    if (type != KeyModel::keyDown)
        return std::nullopt;
    if (isSwallowedKey)
        return swallow; // a repeat
    // A press the focused window has already is that window's: the press of a combination
    // its grab did not catch yet, or one Parlo's own focused window answers itself.
    if (actionCombos_.isEmpty() || !onAction_ || event.delivered ||
        (event.flags & KeyModel::controlOptionCommand) == 0)
        return std::nullopt;
    const std::optional<KeyEvent> keyEvent = backend_->keyEvent(type, event);
    const std::optional<QString> combo = keyEvent ? comboString(*keyEvent) : std::nullopt;
    // `onAction_` stands last because it acts: it runs only for a listed combination that is not
    // the shortcut itself, which is left to `handleCombination`.
    if (!combo || !actionCombos_.contains(*combo) || *combo == currentCombo() || !onAction_(*combo))
        return std::nullopt;
    swallowedActionKey_ = event.keyCode;
    return swallow;
}

std::optional<bool> ShortcutMonitor::actionKeyVerdict(KeyModel::EventType type,
                                                      const TapEvent& event,
                                                      const std::function<bool()>& action,
                                                      bool& swallowed) {
    if (type == KeyModel::keyUp && swallowed) {
        swallowed = false;
        return swallow;
    }
    // Caps Lock and Fn are outside the mask, so Escape still counts as bare while Right Ctrl is
    // held as Fn.
    if (type == KeyModel::keyDown && (event.flags & KeyModel::shiftControlOptionCommand) == 0 &&
        action && action()) {
        swallowed = true;
        return swallow;
    }
    return std::nullopt;
}

bool ShortcutMonitor::handleKey(KeyModel::EventType type, const TapEvent& event) {
    if (event.keyCode == KeyModel::Key::escape) {
        if (const std::optional<bool> verdict =
                actionKeyVerdict(type, event, onEscape_, swallowedEscape_)) {
            // With the latch gone, the next press of the shortcut starts a dictation instead of
            // ending one.
            latched_ = false;
            return *verdict;
        }
    }
    if (event.keyCode == KeyModel::Key::returnKey) {
        if (const std::optional<bool> verdict =
                actionKeyVerdict(type, event, onReturn_, swallowedReturn_))
            return *verdict;
    }

    if (const std::optional<bool> verdict = actionCombinationVerdict(type, event))
        return *verdict;

    const QString& combo = currentCombo();
    if (combo != fnCombo)
        return handleCombination(type, event);
    // Fn arrives as a modifier change, and its flag tells down from up. The event passes either
    // way, so the key goes on working as a modifier elsewhere.
    if (type == KeyModel::flagsChanged && event.keyCode == KeyModel::Key::function) {
        if (event.flags & KeyModel::secondaryFnFlag)
            shortcutDown(eventTime(event));
        else
            shortcutUp(eventTime(event));
    } else if (type == KeyModel::keyDown && held_ && event.keyCode != KeyModel::Key::escape) {
        abandonChord();
    }
    return pass;
}

void ShortcutMonitor::abandonChord() {
    // Only the first other key of a hold gets past this. Right Ctrl down, C, V, Right Ctrl up
    // gives one `onPress_`, one `onChord_` and no `onRelease_`.
    if (!chordable_)
        return;
    chordable_ = false;
    latched_ = false;
    ignoreRelease_ = true;
    if (onChord_)
        onChord_();
}

bool ShortcutMonitor::handleCombination(KeyModel::EventType type, const TapEvent& event) {
    const bool isHeldKey = heldKeyCode_ && *heldKeyCode_ == event.keyCode;
    if (type == KeyModel::keyUp) {
        if (!isHeldKey)
            return pass;
        heldKeyCode_.reset();
        shortcutUp(eventTime(event));
        return swallow;
    }
    if (type != KeyModel::keyDown)
        return pass;
    // Checked before the modifiers, so that repeats stay swallowed when a modifier has already
    // come up.
    if (isHeldKey)
        return swallow;
    if ((event.flags & KeyModel::controlOptionCommand) == 0)
        return pass;
    const std::optional<KeyEvent> keyEvent = backend_->keyEvent(type, event);
    if (!keyEvent)
        return pass;
    const std::optional<QString> combo = comboString(*keyEvent);
    if (!combo || *combo != currentCombo())
        return pass;
    // `heldKeyCode_` stays empty, so the key's release passes too and the other application gets
    // the whole press.
    if (backend_->combinationTaken()) {
        emit takenCombinationPressed();
        return pass;
    }
    heldKeyCode_ = event.keyCode;
    shortcutDown(eventTime(event));
    return swallow;
}

std::chrono::nanoseconds ShortcutMonitor::eventTime(const TapEvent& event) {
    if (!event.time)
        return eventClockNow();
    const std::chrono::nanoseconds offset = clock_->monotonic() - *event.time;
    // A late event only makes the difference larger. Stamped 400 ms and handled at 1000 ms gives
    // 600; a later one handled 50 ms late gives 650 and is ignored, so 2000 ms on the monitor's
    // clock reads as 1400 ms.
    if (!eventClockOffset_ || offset < *eventClockOffset_)
        eventClockOffset_ = offset;
    return *event.time;
}

std::chrono::nanoseconds ShortcutMonitor::eventClockNow() const {
    return clock_->monotonic() - eventClockOffset_.value_or(std::chrono::nanoseconds(0));
}

void ShortcutMonitor::shortcutDown(std::chrono::nanoseconds now) {
    if (held_)
        return;
    held_ = true;
    chordable_ = false;
    // This press ends a latched recording: it calls `onRelease_` itself, and the key's own release
    // is then ignored.
    if (latched_) {
        latched_ = false;
        ignoreRelease_ = true;
        onRelease_();
        return;
    }
    // Pressed at 0 ms and released at 120 ms is a quick tap; a second press at 500 ms comes 380 ms
    // later, inside the window of 500, and latches. Its release is ignored, so recording runs on
    // until the next press.
    if (within(lastQuickTap_, now, latchWindow)) {
        latched_ = true;
        ignoreRelease_ = true;
    }
    pressedAt_ = now;
    chordable_ = true;
    onPress_();
}

void ShortcutMonitor::shortcutUp(std::chrono::nanoseconds now) {
    if (!held_)
        return;
    held_ = false;
    chordable_ = false;
    // Leaving before the quick-tap check keeps releases that end a latch or a chord from counting
    // as the first half of a double tap.
    if (ignoreRelease_) {
        ignoreRelease_ = false;
        return;
    }
    if (within(pressedAt_, now, quickTapLimit))
        lastQuickTap_ = now;
    onRelease_();
}

bool ShortcutMonitor::within(std::optional<std::chrono::nanoseconds> since,
                             std::chrono::nanoseconds now, std::chrono::nanoseconds limit) {
    return since && now - *since < limit;
}

} // namespace ParloCore
