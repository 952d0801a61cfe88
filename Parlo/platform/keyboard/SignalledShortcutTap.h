#pragma once

#include "KeyboardTapStatus.h"
#include "SignalledShortcut.h"

#include "ParloCore/shortcut/KeyboardTap.h"

#include <QObject>
#include <memory>

namespace Parlo {

// The common part of the keyboard taps that learn only that the shortcut went down or came up
// (a portal, compositor bindings): they hand the monitor the key events of the stored
// combination. They cannot withhold any key from the application in front, and Escape reaches
// them only as an explicit cancel. Main thread only.
class SignalledShortcutTap : public QObject, public ParloCore::KeyboardTap {
    Q_OBJECT

public:
    explicit SignalledShortcutTap(std::shared_ptr<KeyboardTapStatus> status,
                                  QObject* parent = nullptr);

    void enable() override {}
    std::optional<ParloCore::KeyEvent> keyEvent(ParloCore::KeyModel::EventType type,
                                                const ParloCore::TapEvent& event) const override;
    void setCombination(const QString& combo) override;
    void setEscapeCancellable(bool) override {}
    void setReturnActionable(bool) override {}
    bool seesEveryKey() const override { return false; }

    bool held() const { return held_; }

protected:
    // Set by `start`.
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Hand the monitor the shortcut going down or up; each does nothing when the shortcut is
    // already in that state.
    void pressShortcut();
    void releaseShortcut();
    // An Escape key press and release.
    void cancel();
    // The stored combination changed (also the first time it is learnt).
    virtual void combinationChanged() {}

    const QString& combination() const { return combination_; }
    const SignalledShortcut& shortcut() const { return shortcut_; }
    KeyboardTapStatus& status() const { return *status_; }

private:
    void deliver(const SignalledShortcut::Event& event);

    std::shared_ptr<KeyboardTapStatus> status_;
    Handler handler_;
    QString combination_;
    SignalledShortcut shortcut_;
    // The combination the current hold began with: its release must match its press.
    SignalledShortcut heldShortcut_;
    bool held_ = false;
};

} // namespace Parlo
