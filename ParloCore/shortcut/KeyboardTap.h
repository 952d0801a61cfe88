#pragma once

#include "KeyEvent.h"
#include "KeyModel.h"
#include "TapEvent.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ParloCore {

// A session-wide keyboard event source that can drop events. All calls, and every call of the
// handler, happen on the main thread.
class KeyboardTap {
public:
    // Called for every key-down, key-up and flags-changed event and for the two tap-disabled
    // notifications; returning true drops the event, false lets it through unchanged.
    using Handler = std::function<bool(KeyModel::EventType type, const TapEvent& event)>;

    virtual ~KeyboardTap() = default;

    // Starts delivering events to `handler`. Returns false, and delivers nothing, when the
    // session does not let this process watch the keyboard (now); it may be called again later.
    virtual bool start(Handler handler) = 0;
    // Delivers events again after a tap-disabled notification.
    virtual void enable() = 0;
    // The application-level key event of a delivered event, or none when it cannot be made.
    virtual std::optional<KeyEvent> keyEvent(KeyModel::EventType type,
                                             const TapEvent& event) const = 0;

    // Back ends that must decide in advance which keys they may drop learn them here: the key
    // of the stored combination (also before `start`), Escape while something can be
    // cancelled, and Return while it runs a default action of Parlo's.
    virtual void setCombination(const QString& combo) = 0;
    virtual void setEscapeCancellable(bool cancellable) = 0;
    virtual void setReturnActionable(bool actionable) = 0;
    // The combinations Parlo acts on now besides its shortcut (the review card's keys), as
    // combination strings; empty when none. Back ends that decide per event need not listen.
    virtual void setActionCombinations(const QStringList& combos) { Q_UNUSED(combos); }

    // Whether every key of the session reaches the handler, so that keys besides the shortcut
    // (Escape, Return, the action combinations) can be acted on; false for taps that only
    // learn that the shortcut went down or up.
    virtual bool seesEveryKey() const { return true; }

    // Whether another application holds the stored combination, so that this tap cannot keep
    // its presses from reaching that application. The tap runs all the same: Escape and Fn
    // work, and presses of the combination are still delivered.
    virtual bool combinationTaken() const { return false; }
    // `callback` runs on the main thread whenever `combinationTaken` changes.
    void onCombinationTakenChanged(std::function<void()> callback) {
        combinationTakenChanged_ = std::move(callback);
    }

protected:
    void combinationTakenChanged() const {
        if (combinationTakenChanged_)
            combinationTakenChanged_();
    }

private:
    std::function<void()> combinationTakenChanged_;
};

} // namespace ParloCore
