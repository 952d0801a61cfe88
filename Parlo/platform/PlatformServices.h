#pragma once

#include "Parlo/platform/activation/WindowActivation.h"
#include "Parlo/platform/focus/FocusInspector.h"
#include "Parlo/platform/focusreturn/FocusReturn.h"
#include "Parlo/platform/frontmost/FrontmostApplication.h"
#include "Parlo/platform/keyboard/KeyboardTapStatus.h"
#include "Parlo/platform/keyboard/PushToTalkInbox.h"
#include "Parlo/platform/panel/PanelWindowing.h"
#include "Parlo/platform/permissions/Permissions.h"
#include "Parlo/platform/typer/KeyTyper.h"
#include "ParloCore/shortcut/KeyboardTap.h"

#include <memory>
#include <vector>

namespace Parlo {

// One backend for each platform service of the session, seen through its interface only.
// Main thread only; lives until the process ends.
struct PlatformServices {
    // Connections the backends share (the X display), released after every backend.
    std::vector<std::shared_ptr<void>> connections;

    // Which keyboard tap is in use and what the user can do about its limits, for Setup.
    std::shared_ptr<KeyboardTapStatus> keyboardStatus;
    // Where `parlo --ptt` commands are handed in; heard only by a tap that works by them.
    std::shared_ptr<PushToTalkInbox> pushToTalk;

    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<FocusInspector> focus;
    std::unique_ptr<FocusReturn> focusReturn;
    std::unique_ptr<FrontmostApplication> frontmost;
    std::unique_ptr<KeyTyper> typer;
    std::unique_ptr<ParloCore::KeyboardTap> keyboardTap;
    std::unique_ptr<WindowActivation> activation;
    std::unique_ptr<PanelWindowing> panel;

    // The capture panel keeps out of the window manager (an override-redirect X window) while it
    // does not edit: tiling compositors would otherwise tile it and give it the keyboard.
    bool panelBypassesWindowManager = false;
};

} // namespace Parlo
