#pragma once

#include "WaylandDesktop.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace ParloTesting {

// A headless sway session with XWayland, started as an unprivileged user (sway refuses root:
// under root it runs as the user `parlo-bench`, or $PARLO_BENCH_USER). Throws
// ParloBench::BenchError when something does not start.
class SwayDesktop final : public WaylandDesktop {
public:
    // Why no sway session can be started here; empty when one can.
    static QString unavailableReason();

    // `extraConfig` is added to sway's configuration (bindings, for example).
    explicit SwayDesktop(const QString& extraConfig = {});
    ~SwayDesktop() override;

    // Makes this process a client of the compositor ($WAYLAND_DISPLAY, $XDG_RUNTIME_DIR,
    // $SWAYSOCK, $XDG_SESSION_TYPE, $XDG_CURRENT_DESKTOP).
    void applyToThisProcess() const;
    // HOME, XDG_RUNTIME_DIR, WAYLAND_DISPLAY, DISPLAY, SWAYSOCK, the session bus and the
    // session's type and desktop.
    QStringList sessionEnvironment() const override;
    // Whether sway's tree says the target's window has the focus.
    bool hasFocus(const Target& target) const override;
    // The title of the window with the keyboard focus, from sway's tree.
    QString focusedTitle() const;
    QByteArray swaymsg(const QStringList& arguments) const;

private:
    void readSessionVariables();

    QString waylandSocket_;
    QString ipcSocket_;
    QString sessionBus_;
    QString xDisplay_;
    std::unique_ptr<ParloBench::BenchProcess> sway_;
};

} // namespace ParloTesting
