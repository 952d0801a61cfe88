#pragma once

#include "Parlo/platform/x11/X11KeyMap.h"

#include "ParloCore/shortcut/KeyboardTap.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class QSocketNotifier;
class QTimer;
union _XEvent;

namespace Parlo {

// The keyboard tap of an X11 session, on a connection of its own. XInput2 raw events show
// every key; the keys that may be dropped (the combination's key, Escape while something can be
// cancelled, Return while it runs a default action and the action combinations while Parlo acts
// on them) are grabbed synchronously, so each of their
// presses waits for the handler's verdict: replayed to the focused window to pass it, dropped to
// swallow it.
//
// Everything runs on the main thread; the connection is read when its socket is readable.
// Limits of X11: a key can only be withheld when it goes down, so the key-up of a swallowed key
// and keys already delivered when the handler sees them cannot be dropped.
class X11KeyboardTap final : public QObject, public ParloCore::KeyboardTap {
    Q_OBJECT

public:
    // `displayName` empty means $DISPLAY.
    explicit X11KeyboardTap(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11KeyboardTap() override;

    bool start(Handler handler) override;
    void enable() override {}
    std::optional<ParloCore::KeyEvent> keyEvent(ParloCore::KeyModel::EventType type,
                                                const ParloCore::TapEvent& event) const override;
    void setCombination(const QString& combo) override;
    void setEscapeCancellable(bool cancellable) override;
    void setReturnActionable(bool actionable) override;
    void setActionCombinations(const QStringList& combos) override;
    // Another client's passive grab on the combination keeps it from this tap; the tap then
    // only watches it (and asks for it again every few seconds).
    bool combinationTaken() const override { return combinationTaken_; }

    static constexpr std::chrono::milliseconds regrabInterval{2000};

private:
    // A key grabbed only while Parlo has a use for it, without modifiers (Escape also with
    // Control, for an Escape pressed while Right Ctrl is held; a Ctrl+Escape of the left Ctrl
    // gets a pass verdict and is replayed to the focused client).
    struct ActionKey {
        bool alsoWithControl = false;
        bool wanted = false;
        bool grabbed = false;
        unsigned char keycode = 0;
    };

    bool openConnection();
    void closeConnection();
    void readEvents();
    void scheduleRead();
    void handleXEvent(_XEvent& event);
    void handleRawKey(int evtype, unsigned keycode, unsigned long time);
    void handleGrabbedPress(unsigned keycode, unsigned long time);
    // The grabbed copy of a press just seen raw, with its server time; none when no grab of
    // ours activated.
    std::optional<unsigned long> takeGrabbedPress(unsigned keycode);
    bool isGrabbed(unsigned keycode) const;
    void reloadKeymap();
    // Grabs (or releases) `keycode` with `modifiers` in every lock variant; returns the X
    // error, Success when all grabs were taken.
    int grab(unsigned char keycode, unsigned modifiers);
    void ungrab(unsigned char keycode, unsigned modifiers);
    void updateGrabs();
    void followActionCombinations();
    void releaseActionCombinations();
    // Takes and releases grabs for what is wanted now, once connected.
    void regrab();
    void setCombinationTaken(bool taken);
    bool grabActionKey(const ActionKey& key);
    void ungrabActionKey(const ActionKey& key);
    // Grabs or releases `key` as wanted, at `keycode` (which a keymap change may move).
    void followActionKey(ActionKey& key, unsigned char keycode);
    void releaseGrabs();
    void grabHeldKey(unsigned char keycode);
    void releaseHeldKey();
    ParloCore::TapEvent tapEvent(unsigned keycode, unsigned long time);
    std::chrono::nanoseconds serverTime(unsigned long time);

    QByteArray displayName_;
    Display* display_ = nullptr;
    unsigned long root_ = 0;
    int xiOpcode_ = 0;
    int xkbEventBase_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    Handler handler_;
    X11KeyMap keyMap_;
    std::bitset<256> pressed_;

    QString combination_;
    std::optional<X11KeyMap::Combination> grabbedCombination_;
    ActionKey escape_{.alsoWithControl = true};
    ActionKey return_;
    QStringList actionCombos_;
    // The action combinations grabbed now; one another client holds is left out.
    std::vector<X11KeyMap::Combination> actionGrabs_;
    // The swallowed key being held: grabbed with every subset of the combination's modifiers
    // until it comes up, so its repeats are swallowed even after the modifiers are released.
    std::optional<unsigned char> heldKey_;
    bool combinationTaken_ = false;
    QTimer* regrab_ = nullptr;
    std::optional<std::uint32_t> lastServerTime_;
    std::int64_t serverTimeWraps_ = 0;
};

} // namespace Parlo
