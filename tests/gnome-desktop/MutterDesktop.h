#pragma once

#include "WaylandDesktop.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace ParloTesting {

// A headless mutter 43 session (GNOME's compositor) with XWayland and a private session bus,
// on which mutter offers its own RemoteDesktop service. Mutter runs as this process's user.
// A headless seat has no keyboard, and the first key a keyboard device sends on such a seat is
// lost; a real session has the user's keyboard, so this one keeps a keyboard device of its own
// on the seat from the start (mutter_seat_keyboard.py). Throws ParloBench::BenchError when
// something does not start.
class MutterDesktop final : public WaylandDesktop {
public:
    // Why no mutter session can be started here; empty when one can.
    static QString unavailableReason();

    MutterDesktop();
    ~MutterDesktop() override;

    // Makes this process a client of the session: its Wayland and X displays, its session bus
    // and the session's type and desktop. Call before the session bus is first used and before
    // the QGuiApplication is made.
    void applyToThisProcess() const;
    // HOME, XDG_RUNTIME_DIR, WAYLAND_DISPLAY, DISPLAY, XAUTHORITY, the session bus and the
    // session's type and desktop.
    QStringList sessionEnvironment() const override;

private:
    void readXDisplay();

    QString waylandDisplay_;
    QString sessionBus_;
    QString xDisplay_;
    QString xAuthority_;
    std::unique_ptr<ParloBench::BenchProcess> mutter_;
};

} // namespace ParloTesting
