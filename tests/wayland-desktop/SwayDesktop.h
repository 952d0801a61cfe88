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
// under /tmp that is its HOME and XDG_RUNTIME_DIR. Targets are GTK 3 and Qt text windows, native
// or under XWayland, that write their text and their focus to files whenever these change.
// Throws ParloBench::BenchError when something does not start.
class SwayDesktop {
public:
    enum class Toolkit {
        gtk3, // a Gtk.TextView (gtk_text_target.py)
        qt,   // the area of parlo_bench_target, Qt Widgets
    };
    struct Target {
        QString title;
        QString textFile;
        QString focusFile; // "<has the focus: 0 or 1> <times it lost it>"
    };

    // Why no sway session can be started here; empty when one can.
    static QString unavailableReason();

    // `extraConfig` is added to sway's configuration (bindings, for example).
    explicit SwayDesktop(const QString& extraConfig = {});
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    // Makes this process a client of the compositor ($WAYLAND_DISPLAY, $XDG_RUNTIME_DIR,
    // $SWAYSOCK, $XDG_SESSION_TYPE, $XDG_CURRENT_DESKTOP).
    void applyToThisProcess() const;
    // What a program the compositor starts gets: HOME, XDG_RUNTIME_DIR, WAYLAND_DISPLAY,
    // DISPLAY, SWAYSOCK, the session bus and the session's type and desktop.
    QStringList sessionEnvironment() const;
    // Starts a program as the session's user with sessionEnvironment() and `extraEnvironment`;
    // its output goes to folder()/`name`.log. The desktop owns it and ends it when it stops.
    ParloBench::BenchProcess& startInSession(const QString& name, const QStringList& arguments,
                                             const QStringList& extraEnvironment = {});
    // Runs a short program the same way and returns its result; throws BenchError when it
    // outlives `timeoutMs`.
    ParloBench::BenchProcess::Result runInSession(const QStringList& arguments,
                                                  int timeoutMs = 10000) const;
    // Makes folder()/`name`, owned by the session's user, and returns its path.
    QString makeUserFolder(const QString& name) const;
    // Opens a text window and waits until it has the keyboard focus, as sway's tree and the
    // window itself tell. An `accessible` one joins the accessibility bus, as the user's
    // applications do.
    Target startTextTarget(bool xwayland, bool accessible = false, Toolkit toolkit = Toolkit::gtk3);
    QString textOf(const Target& target) const;
    // Whether the target's window has the keyboard focus and never lost it since it had it first.
    bool keptFocus(const Target& target) const;
    // The target's text once it equals `expected`, or as it is after `timeoutMs`.
    QString waitForText(const Target& target, const QString& expected, int timeoutMs) const;
    // The title of the window with the keyboard focus, from sway's tree.
    QString focusedTitle() const;
    QByteArray swaymsg(const QStringList& arguments) const;
    const QString& folder() const { return folder_; }

private:
    QStringList asUser(QStringList arguments) const;
    void readSessionVariables();

    uid_t uid_ = 0;
    gid_t gid_ = 0;
    QString folder_;
    QString waylandSocket_;
    QString ipcSocket_;
    QString sessionBus_;
    QString xDisplay_;
    int targets_ = 0;
    std::unique_ptr<ParloBench::BenchProcess> sway_;
    std::vector<std::unique_ptr<ParloBench::BenchProcess>> clients_;
};

} // namespace ParloTesting
