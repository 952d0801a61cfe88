/*
 * Turns commands from the inbox into presses, releases and cancels of the stored shortcut. start
 * connects the inbox, handle acts on each command, and a timer ends a hold begun by press whose
 * release does not come.
 */
#include "CommandKeyboardTap.h"

#include "Parlo/platform/keyboard/KeyboardAdvice.h"

namespace Parlo {

CommandKeyboardTap::CommandKeyboardTap(Mode mode, PushToTalkInbox& inbox,
                                       std::shared_ptr<KeyboardTapStatus> status,
                                       std::chrono::milliseconds maximumHold, QString parlo,
                                       QObject* parent)
    : SignalledShortcutTap(std::move(status), parent)
    , mode_(mode)
    , inbox_(inbox)
    , parlo_(std::move(parlo)) {
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(maximumHold);
    connect(&watchdog_, &QTimer::timeout, this, &CommandKeyboardTap::abandonHold);
}

bool CommandKeyboardTap::start(Handler handler) {
    setHandler(std::move(handler));
    // A second start replaces the handler only; another connection would handle each command
    // twice.
    if (!started_)
        connect(&inbox_, &PushToTalkInbox::received, this, &CommandKeyboardTap::handle);
    started_ = true;
    return true;
}

void CommandKeyboardTap::handle(PushToTalkCommand command) {
    switch (command) {
    case PushToTalkCommand::press:
        // A press during a hold means its release was lost. The old hold is cancelled and this
        // press starts nothing; the next one does.
        if (held()) {
            abandonHold();
            return;
        }
        pressShortcut();
        if (held())
            watchdog_.start();
        return;
    case PushToTalkCommand::release:
        watchdog_.stop();
        releaseShortcut();
        return;
    // The watchdog is not started here, so a toggled dictation has no time limit.
    case PushToTalkCommand::toggle:
        watchdog_.stop();
        if (held())
            releaseShortcut();
        else
            pressShortcut();
        return;
    case PushToTalkCommand::cancel:
        watchdog_.stop();
        // Escape must arrive while the shortcut is still down, or the release would end the
        // dictation normally.
        cancel();
        releaseShortcut();
        return;
    case PushToTalkCommand::undo:
        return;
    }
}

void CommandKeyboardTap::abandonHold() {
    if (!held())
        return;
    watchdog_.stop();
    cancel();
    releaseShortcut();
    inbox_.reportAbandonedHold();
}

// Both texts are renewed together, since the advice for holdToTalk contains the new combination's
// keys.
void CommandKeyboardTap::combinationChanged() {
    status().setUndoHint(mode_ == Mode::holdToTalk ? KeyboardAdvice::undoByBinding()
                                                   : KeyboardAdvice::undoByDesktopShortcut());
    status().setAdvice(mode_ == Mode::holdToTalk
                           ? KeyboardAdvice::compositorBindings(shortcut(), parlo_)
                           : KeyboardAdvice::desktopToggle(parlo_));
}

} // namespace Parlo
