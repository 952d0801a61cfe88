#pragma once

#include <QString>

class QWindow;

namespace Parlo {

// Brings one of Parlo's windows to the front on behalf of a launch that asked for it, with the
// launch's activation token (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID) so that the window
// manager's focus-stealing prevention lets it through. Main thread only.
class WindowActivation {
public:
    virtual ~WindowActivation() = default;

    // `window` is shown already. An empty `token` activates as Qt does by itself.
    virtual void activate(QWindow& window, const QString& token) = 0;
};

} // namespace Parlo
