#pragma once

#include "Parlo/platform/keyboard/PushToTalkInbox.h"
#include "Parlo/platform/keyboard/SignalledShortcutTap.h"

#include <QTimer>
#include <chrono>

namespace Parlo {

// The keyboard tap for desktops whose own key bindings run `parlo --ptt …`: the commands that
// reach the inbox become the shortcut going down and up.
//
// `holdToTalk`: a compositor binding calls `press` on key-down and `release` on key-up. sway
// drops the release binding when another key is pressed during the hold, so a hold whose
// release never came is cancelled, never delivered, at the next `press` (which starts nothing)
// or after `maximumHold`; the inbox reports it (`holdAbandoned`) so the panel can say so.
// `toggle`: the desktop reports presses only; `toggle` starts and the next `toggle` stops.
// Both modes take every command; `cancel` acts as Escape and ends a hold, whose release the
// compositor no longer sends once another key went down. Main thread only.
class CommandKeyboardTap final : public SignalledShortcutTap {
    Q_OBJECT

public:
    enum class Mode { holdToTalk, toggle };

    static constexpr std::chrono::minutes defaultMaximumHold{3};

    CommandKeyboardTap(Mode mode, PushToTalkInbox& inbox, std::shared_ptr<KeyboardTapStatus> status,
                       std::chrono::milliseconds maximumHold = defaultMaximumHold,
                       QString parlo = QStringLiteral("parlo"), QObject* parent = nullptr);

    bool start(Handler handler) override;

private:
    void handle(PushToTalkCommand command);
    // Escape for the capture, then the end of the hold.
    void abandonHold();
    void combinationChanged() override;

    Mode mode_;
    PushToTalkInbox& inbox_;
    // The word that starts this Parlo in the lines Setup shows.
    QString parlo_;
    QTimer watchdog_;
    bool started_ = false;
};

} // namespace Parlo
