#pragma once

namespace Parlo {

// Whether the user's session is locked: logind's LockedHint for this session on the system bus,
// or an active screen saver (org.freedesktop.ScreenSaver) on the session bus. Unknown counts as
// unlocked. Each bus gets `timeoutMilliseconds` to answer. Main thread only.
class SessionLock {
public:
    static bool isLocked(int timeoutMilliseconds);

private:
    static bool logindSaysLocked(int timeoutMilliseconds);
    static bool screenSaverActive(int timeoutMilliseconds);
};

} // namespace Parlo
