#pragma once

#include "Parlo/platform/activation/WindowActivation.h"

#include <QByteArray>
#include <optional>

namespace Parlo {

class X11Display;

// X11 startup notification: the token is the launch's startup id. The window is activated
// with _NET_ACTIVE_WINDOW as an application would, stamped with the launch's time from the id
// ("…_TIME<timestamp>"), and the launch is then reported complete ("remove:" message), which
// ends the launcher's busy cursor.
class X11WindowActivation final : public WindowActivation {
public:
    explicit X11WindowActivation(X11Display& display);

    void activate(QWindow& window, const QString& token) override;

    // The X server time of the launch carried by a startup id, if it carries one.
    static std::optional<unsigned long> launchTime(const QString& startupId);
    // The startup-notification message that ends the launch `startupId`.
    static QByteArray removeMessage(const QString& startupId);

private:
    void sendStartupMessage(const QByteArray& message);

    X11Display& display_;
};

} // namespace Parlo
