#pragma once

#include "bench/BenchProcess.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace ParloTesting {

// A headless sway session with XWayland, started as an unprivileged user (sway refuses root:
// under root it runs as the user `parlo-bench`, or $PARLO_BENCH_USER), in a folder of its own
// under /tmp that is its HOME and XDG_RUNTIME_DIR. Targets are GTK 3 text windows, native or
// under XWayland, that write their text to a file after every change. Throws
// ParloBench::BenchError when something does not start.
class SwayDesktop {
public:
    struct Target {
        QString title;
        QString textFile;
    };

    // Why no sway session can be started here; empty when one can.
    static QString unavailableReason();

    SwayDesktop();
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    // Makes this process a client of the compositor ($WAYLAND_DISPLAY, $XDG_RUNTIME_DIR,
    // $SWAYSOCK, $XDG_SESSION_TYPE, $XDG_CURRENT_DESKTOP).
    void applyToThisProcess() const;
    // Opens a text window and waits until it has the keyboard focus.
    Target startTextTarget(bool xwayland);
    QString textOf(const Target& target) const;
    // The target's text once it equals `expected`, or as it is after `timeoutMs`.
    QString waitForText(const Target& target, const QString& expected, int timeoutMs) const;
    // The title of the window with the keyboard focus, from sway's tree.
    QString focusedTitle() const;
    QByteArray swaymsg(const QStringList& arguments) const;
    const QString& folder() const { return folder_; }

private:
    QStringList asUser(QStringList arguments) const;

    uid_t uid_ = 0;
    gid_t gid_ = 0;
    QString folder_;
    QString waylandSocket_;
    QString ipcSocket_;
    int targets_ = 0;
    std::unique_ptr<ParloBench::BenchProcess> sway_;
    std::vector<std::unique_ptr<ParloBench::BenchProcess>> clients_;
};

} // namespace ParloTesting
