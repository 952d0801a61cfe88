/*
 * Turns "went down" and "came up" into handler calls with the key events of the stored
 * combination. A press copies the combination into `heldShortcut_`, so changing the shortcut
 * during a hold still releases the key that was pressed.
 */
#include "SignalledShortcutTap.h"

namespace Parlo {

using namespace ParloCore;

SignalledShortcutTap::SignalledShortcutTap(std::shared_ptr<KeyboardTapStatus> status,
                                           QObject* parent)
    : QObject(parent)
    , status_(std::move(status)) {}

std::optional<KeyEvent> SignalledShortcutTap::keyEvent(KeyModel::EventType type,
                                                       const TapEvent& event) const {
    return (held_ ? heldShortcut_ : shortcut_).keyEvent(type, event);
}

void SignalledShortcutTap::setCombination(const QString& combo) {
    if (combo == combination_)
        return;
    combination_ = combo;
    shortcut_ = SignalledShortcut(combo);
    combinationChanged();
}

void SignalledShortcutTap::pressShortcut() {
    if (held_ || !shortcut_.valid())
        return;
    // Set before delivering, so a handler that calls `keyEvent()` at once is answered from
    // `heldShortcut_`.
    held_ = true;
    heldShortcut_ = shortcut_;
    deliver(heldShortcut_.down());
}

void SignalledShortcutTap::releaseShortcut() {
    if (!held_)
        return;
    held_ = false;
    deliver(heldShortcut_.up());
}

void SignalledShortcutTap::cancel() {
    deliver({KeyModel::keyDown, {KeyModel::Key::escape, 0, 0}});
    deliver({KeyModel::keyUp, {KeyModel::Key::escape, 0, 0}});
}

void SignalledShortcutTap::deliver(const SignalledShortcut::Event& event) {
    // Without a handler the event is dropped, though `held_` has already changed.
    if (handler_)
        handler_(event.type, event.event);
}

} // namespace Parlo
