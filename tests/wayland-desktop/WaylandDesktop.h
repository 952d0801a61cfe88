#pragma once

#include "bench/BenchProcess.h"
#include "bench/TargetHost.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace ParloTesting {

// What every headless compositor session of the tests shares: a folder of its own under /tmp
// that is its HOME and XDG_RUNTIME_DIR, the programs started in it (ended when the session
// ends), and the GTK 3 and Qt text windows that serve as targets, native or under XWayland,
// writing their text and their focus to files whenever these change; the bench's other targets
// (BenchTarget) run in it too, Qt ones under XWayland. Under root the session's programs may run as
// the user `parlo-bench` (or $PARLO_BENCH_USER). Throws ParloBench::BenchError when something does
// not start.
class WaylandDesktop : public ParloBench::TargetHost {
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

    ~WaylandDesktop() override;
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // What a program started in the session gets: its folders, its displays, its bus.
    virtual QStringList sessionEnvironment() const = 0;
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
    // Gives `path` and everything in it to the session's user.
    void giveToUser(const QString& path) const;
    // Opens a text window and waits until it has the keyboard focus, as the compositor and the
    // window itself tell. An `accessible` one joins the accessibility bus, as the user's
    // applications do.
    Target startTextTarget(bool xwayland, bool accessible = false, Toolkit toolkit = Toolkit::gtk3);
    // Opens foot, a native Wayland terminal that exposes nothing on the accessibility bus, with
    // the application id `appId`, running terminal_target.py: its text is every byte the keys
    // made, raw (Return is "\r", Escape "\x1b").
    Target startTerminalTarget(const QString& appId = QStringLiteral("foot"));
    QString textOf(const Target& target) const;
    // The target's text once it equals `expected`, or as it is after `timeoutMs`.
    QString waitForText(const Target& target, const QString& expected, int timeoutMs) const;
    // The text `read` gives once it equals `expected`, or as it is after `timeoutMs`.
    static QString waitForText(const std::function<QString()>& read, const QString& expected,
                               int timeoutMs);
    // Whether the target's window has the keyboard focus, as the compositor tells (by default,
    // as the window itself last said).
    virtual bool hasFocus(const Target& target) const;
    // Whether the target's window has the keyboard focus and never lost it since it had it first.
    bool keptFocus(const Target& target) const;
    const QString& folder() const { return folder_; }
    // The PATH of the session's programs (and of the compositor's `exec`).
    static QString sessionPath() { return systemPath; }

    QString filePath(const QString& name) const override { return folder_ + u'/' + name; }
    ParloBench::BenchProcess& launchTarget(const QString& name, const QStringList& arguments,
                                           const QProcessEnvironment& extra) override;
    void terminate(ParloBench::BenchProcess& process, int graceMs) override;

protected:
    static constexpr int startTimeoutMs = 20000;
    static const QString systemPath;
    // Debian's, which has GTK and D-Bus, whatever python3 comes first on this process's PATH.
    static const QString systemPython;

    // Why the session's programs cannot run as the bench user here; empty when they can.
    static QString benchUserMissing(const QString& compositor);
    // `name` names the folder; `asBenchUser`: the session's programs run as the bench user when
    // this process is root.
    WaylandDesktop(const QString& name, bool asBenchUser);
    // `arguments` prefixed to run as the session's user.
    QStringList asUser(QStringList arguments) const;
    // Ends the programs started in the session; call after the compositor ended.
    void stopClients();

    uid_t uid_ = 0;
    gid_t gid_ = 0;
    QString folder_;

private:
    Target nextTarget();
    void waitUntilFocused(const Target& target) const;

    int targets_ = 0;
    std::vector<std::unique_ptr<ParloBench::BenchProcess>> clients_;
};

} // namespace ParloTesting
