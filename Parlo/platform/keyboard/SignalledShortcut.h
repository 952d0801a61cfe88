#pragma once

#include "ParloCore/shortcut/KeyEvent.h"
#include "ParloCore/shortcut/KeyModel.h"
#include "ParloCore/shortcut/TapEvent.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Parlo {

// A stored shortcut combination ("Fn", "⌃ ⌥ K") as seen by keyboard taps that never see keys,
// only "the shortcut went down" and "came up" (a portal, a compositor binding): the key events
// the shortcut monitor recognises as that combination, and the key's names for the desktop.
class SignalledShortcut {
public:
    struct Event {
        ParloCore::KeyModel::EventType type;
        ParloCore::TapEvent event;
    };

    // An unreadable combination gives no events (`valid()` is false).
    explicit SignalledShortcut(const QString& combo = {});

    bool valid() const { return valid_; }
    bool isFn() const { return fn_; }
    ParloCore::KeyModel::Flags modifiers() const { return modifiers_; }

    Event down() const;
    Event up() const;
    // The application-level event of one of `down()`/`up()`, from which the monitor builds the
    // combination string again.
    std::optional<ParloCore::KeyEvent> keyEvent(ParloCore::KeyModel::EventType type,
                                                const ParloCore::TapEvent& event) const;

    // The key's XKB keysym name ("k", "Return", "space"); Fn is Right Ctrl ("Control_R").
    QString keysymName() const;
    // The modifiers in the order control, option (Alt), shift, command (Super), each spelt as
    // `names` gives it in that order.
    QStringList modifierNames(const QStringList& names) const;

private:
    bool valid_ = false;
    bool fn_ = false;
    ParloCore::KeyModel::Flags modifiers_ = 0;
    ParloCore::KeyModel::KeyCode keyCode_ = ParloCore::KeyModel::Key::unknown;
    // The key as the combination names it ("K", "Return").
    QString keyName_;
};

} // namespace Parlo
