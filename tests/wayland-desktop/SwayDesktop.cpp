/*
 * Runs a private sway compositor on a session bus of its own and starts programs inside it. The
 * constructor works in a fixed order: it picks the user, makes the folder, writes the
 * configuration, starts sway, then waits for its sockets and its IPC before asking for the
 * session's variables. The fields filled on the way feed sessionEnvironment() and swaymsg(), on
 * which the other methods build. Text windows report through files in the folder, so reading their
 * state means polling those files and sway's tree.
 */
#include "SwayDesktop.h"

#include "Parlo/platform/frontmost/sway/SwayFrontmostApplication.h"
#include "bench/BenchError.h"
#include "bench/BenchWait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <csignal>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ParloTesting {

namespace {

using ParloBench::BenchError;
using ParloBench::BenchProcess;

// Limits each wait separately. The constructor makes three in a row (sockets, IPC, environment),
// so a slow start can take about 60 s before it fails.
constexpr int startTimeoutMs = 20000;
const QString systemPath =
    QStringLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");

// An unset variable and an empty one both come back empty from qgetenv, so both select the default
// user.
QByteArray benchUser() {
    const QByteArray named = qgetenv("PARLO_BENCH_USER");
    return named.isEmpty() ? QByteArrayLiteral("parlo-bench") : named;
}

// The first file in `folder` whose name matches `pattern` and that is a socket.
QString socketIn(const QString& folder, const QString& pattern) {
    const QDir dir(folder);
    // QDir::System is what makes the listing include sockets. The pattern `wayland-*` also matches
    // the lock file beside the socket, such as wayland-1.lock, which is skipped.
    for (const QFileInfo& entry : dir.entryInfoList({pattern}, QDir::System | QDir::Files))
        if (!entry.fileName().endsWith(QLatin1String(".lock")))
            return entry.absoluteFilePath();
    // Empty means "not there yet" to the constructor, which polls this function.
    return {};
}

// Makes one shell word of any text. A single quote inside closes the quoting, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
QString shellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString SwayDesktop::unavailableReason() {
    for (const char* program : {"sway", "swaymsg", "Xwayland", "dbus-run-session", "setpriv"})
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
    // Only root needs a second user; anyone else runs sway under their own account.
    if (geteuid() == 0 && !getpwnam(benchUser().constData()))
        return QStringLiteral("sway refuses to run as root and there is no user '%1' to run it as "
                              "(.ci/run creates one)")
            .arg(QString::fromLocal8Bit(benchUser()));
    return {};
}

SwayDesktop::SwayDesktop(const QString& extraConfig) {
    if (const QString reason = unavailableReason(); !reason.isEmpty())
        throw BenchError(QStringLiteral("no sway session: ") + reason);
    uid_ = geteuid();
    gid_ = getegid();
    if (uid_ == 0) {
        // unavailableReason() has just looked this user up, which is why the entry is used without
        // another check.
        const passwd* user = getpwnam(benchUser().constData());
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
    }
    // mkdtemp replaces the X's in this buffer, so afterwards `folder` holds the real name. The new
    // folder is open to its owner alone, and under root the session's user could not enter it
    // without the chown.
    QByteArray folder = QDir::tempPath().toLocal8Bit() + "/parlo-sway-XXXXXX";
    if (!mkdtemp(folder.data()) || chown(folder.constData(), uid_, gid_) != 0)
        throw BenchError(QStringLiteral("cannot make the sway folder ") +
                         QString::fromLocal8Bit(folder));
    folder_ = QString::fromLocal8Bit(folder);

    const QString config = folder_ + QStringLiteral("/config");
    QFile file(config);
    // `extraConfig` comes last, after the fixed lines, and has to bring its own line breaks.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("xwayland enable\ndefault_border pixel 1\nfocus_on_window_activation focus\n") <
            0 ||
        file.write(extraConfig.toUtf8()) < 0)
        throw BenchError(QStringLiteral("cannot write ") + config);
    // Flushes the buffered text, which must be in the file before sway reads it.
    file.close();

    BenchProcess::Options options;
    options.name = QStringLiteral("sway");
    // dbus-run-session gives sway a fresh session bus that lasts as long as sway does, apart from
    // any bus of the calling user.
    options.arguments = asUser({QStringLiteral("dbus-run-session"), QStringLiteral("--"),
                                QStringLiteral("sway"), QStringLiteral("-c"), config});
    // The headless backend needs no screen, pixman draws without a GPU, and
    // WLR_LIBINPUT_NO_DEVICES accepts a machine with no input devices.
    options.environment = {
        QStringLiteral("HOME=") + folder_,           QStringLiteral("XDG_RUNTIME_DIR=") + folder_,
        QStringLiteral("PATH=") + systemPath,        QStringLiteral("LC_ALL=C.UTF-8"),
        QStringLiteral("WLR_BACKENDS=headless"),     QStringLiteral("WLR_RENDERER=pixman"),
        QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"), QStringLiteral("XDG_SESSION_TYPE=wayland"),
        QStringLiteral("XDG_CURRENT_DESKTOP=sway")};
    options.logPath = folder_ + QStringLiteral("/sway.log");
    options.dieWithParent = true;
    sway_ = BenchProcess::start(options);
    ParloBench::waitUntil(
        [&] {
            // Checked on each poll, so a sway that dies is reported with the end of its log rather
            // than as a timeout.
            if (sway_->hasExited())
                throw BenchError(QStringLiteral("sway ended at start:\n") + sway_->logTail());
            // sway picks both socket names itself, so they are searched for by pattern; the wait
            // ends only when both exist.
            waylandSocket_ = socketIn(folder_, QStringLiteral("wayland-*"));
            ipcSocket_ = socketIn(folder_, QStringLiteral("sway-ipc.*.sock"));
            return !waylandSocket_.isEmpty() && !ipcSocket_.isEmpty();
        },
        startTimeoutMs, QStringLiteral("sway's sockets"));
    ParloBench::waitUntil(
        [&] {
            // A socket file can exist before sway answers on it. A failed request therefore counts
            // as "not ready" and is tried again.
            try {
                swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")});
                return true;
            } catch (const BenchError&) {
                return false;
            }
        },
        startTimeoutMs, QStringLiteral("sway's IPC"));
    readSessionVariables();
}

// The session bus and the X display are sway's own: ask a program it starts.
void SwayDesktop::readSessionVariables() {
    const QString path = folder_ + QStringLiteral("/session.env");
    // The output goes to a .part file that is renamed when complete. The rename is atomic within
    // one folder, so once `path` exists it holds the whole environment.
    swaymsg({QStringLiteral("exec"), QStringLiteral("env > ") + shellQuoted(path + ".part") +
                                         QStringLiteral(" && mv ") + shellQuoted(path + ".part") +
                                         u' ' + shellQuoted(path)});
    ParloBench::waitUntil([&] { return QFile::exists(path); }, startTimeoutMs,
                          QStringLiteral("sway's environment"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BenchError(QStringLiteral("cannot read ") + path);
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Cuts at the first '=' only, since a bus address has more of them:
        // DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/b gives unix:path=/tmp/b. WAYLAND_DISPLAY= does
        // not match the second test, which looks at the start of the line.
        if (line.startsWith("DBUS_SESSION_BUS_ADDRESS="))
            sessionBus_ = QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1));
        else if (line.startsWith("DISPLAY="))
            xDisplay_ = QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1));
    }
}

// WAYLAND_DISPLAY is the bare socket name, such as wayland-1, which clients look up in
// XDG_RUNTIME_DIR; SWAYSOCK is a full path.
QStringList SwayDesktop::sessionEnvironment() const {
    return {QStringLiteral("HOME=") + folder_,
            QStringLiteral("XDG_RUNTIME_DIR=") + folder_,
            QStringLiteral("WAYLAND_DISPLAY=") + QFileInfo(waylandSocket_).fileName(),
            QStringLiteral("DISPLAY=") + xDisplay_,
            QStringLiteral("SWAYSOCK=") + ipcSocket_,
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + sessionBus_,
            QStringLiteral("XDG_SESSION_TYPE=wayland"),
            QStringLiteral("XDG_CURRENT_DESKTOP=sway"),
            QStringLiteral("PATH=") + systemPath,
            QStringLiteral("LC_ALL=C.UTF-8")};
}

// The returned reference stays valid while more programs start, because the vector holds pointers;
// it ends with the desktop. `name` also names the log, so programs running together need different
// names.
BenchProcess& SwayDesktop::startInSession(const QString& name, const QStringList& arguments,
                                          const QStringList& extraEnvironment) {
    BenchProcess::Options options;
    options.name = name;
    options.arguments = asUser(arguments);
    options.environment = sessionEnvironment() + extraEnvironment;
    options.logPath = folder_ + u'/' + name + QStringLiteral(".log");
    clients_.push_back(BenchProcess::start(options));
    return *clients_.back();
}

// Both output streams go into the result instead of a log file, and nothing is kept in `clients_`.
BenchProcess::Result SwayDesktop::runInSession(const QStringList& arguments, int timeoutMs) const {
    BenchProcess::Options options;
    options.name = arguments.value(0);
    options.arguments = asUser(arguments);
    options.environment = sessionEnvironment();
    options.captureStdout = true;
    options.captureStderr = true;
    return BenchProcess::run(options, timeoutMs);
}

// Stops sway first, then the clients still running, and removes the folder last because their logs
// and sockets are in it.
SwayDesktop::~SwayDesktop() {
    if (sway_ && !sway_->hasExited()) {
        // A failed request must not escape the destructor. The wait below then runs out and
        // SIGKILL ends sway's process group.
        try {
            swaymsg({QStringLiteral("exit")});
        } catch (const BenchError&) {
        }
        if (!sway_->waitForExit(5000))
            sway_->signalGroup(SIGKILL);
    }
    for (auto& client : clients_)
        if (!client->hasExited()) {
            // Each client gets its own 3 s to end, so two that ignore SIGTERM add about 6 s.
            client->signalGroup(SIGTERM);
            if (!client->waitForExit(3000))
                client->signalGroup(SIGKILL);
        }
    clients_.clear();
    sway_.reset();
    // Setting PARLO_BENCH_KEEP to any non-empty value keeps the folder, with its logs, for a look
    // afterwards.
    if (!folder_.isEmpty() && qEnvironmentVariableIsEmpty("PARLO_BENCH_KEEP"))
        QDir(folder_).removeRecursively();
}

// Under root, puts setpriv in front: for ids 1001 and 1001, `sway -c x` becomes `setpriv --reuid
// 1001 --regid 1001 --init-groups -- sway -c x`. The `--` keeps setpriv from reading the program's
// own options.
QStringList SwayDesktop::asUser(QStringList arguments) const {
    if (geteuid() != 0)
        return arguments;
    QStringList prefix = {QStringLiteral("setpriv"), QStringLiteral("--reuid"),
                          QString::number(uid_),     QStringLiteral("--regid"),
                          QString::number(gid_),     QStringLiteral("--init-groups"),
                          QStringLiteral("--")};
    return prefix + arguments;
}

// Changes the environment of the whole process, so it has to run before anything here connects to
// the compositor. HOME, DISPLAY and the session bus stay as they were.
void SwayDesktop::applyToThisProcess() const {
    qputenv("XDG_RUNTIME_DIR", folder_.toLocal8Bit());
    qputenv("WAYLAND_DISPLAY", QFileInfo(waylandSocket_).fileName().toLocal8Bit());
    qputenv("SWAYSOCK", ipcSocket_.toLocal8Bit());
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("XDG_CURRENT_DESKTOP", "sway");
}

// Runs as this process's own user, not through asUser(), and names the socket with -s, so it works
// without SWAYSOCK being set. It needs `ipcSocket_`, which the constructor's first wait fills.
QByteArray SwayDesktop::swaymsg(const QStringList& arguments) const {
    BenchProcess::Options options;
    options.name = QStringLiteral("swaymsg");
    options.arguments =
        QStringList{QStringLiteral("swaymsg"), QStringLiteral("-s"), ipcSocket_} + arguments;
    options.environment = {QStringLiteral("PATH=") + systemPath};
    return BenchProcess::runChecked(options, 10000);
}

QString SwayDesktop::makeUserFolder(const QString& name) const {
    const QString path = folder_ + u'/' + name;
    // An existing folder is fine for mkpath. Missing parents are created too, but only the last
    // folder changes owner, so for a nested name make the parent first.
    if (!QDir().mkpath(path) || chown(path.toLocal8Bit().constData(), uid_, gid_) != 0)
        throw BenchError(QStringLiteral("cannot make the folder ") + path);
    return path;
}

SwayDesktop::Target SwayDesktop::startTextTarget(bool xwayland, bool accessible, Toolkit toolkit) {
    // The number keeps titles and files apart within one session: the first window is
    // parlo-target-1 with target-1.txt and target-1.focus.
    ++targets_;
    Target target{QStringLiteral("parlo-target-%1").arg(targets_),
                  folder_ + QStringLiteral("/target-%1.txt").arg(targets_),
                  folder_ + QStringLiteral("/target-%1.focus").arg(targets_)};
    const QString files = QStringLiteral("--title %1 --focus-out %2")
                              .arg(shellQuoted(target.title), shellQuoted(target.focusFile));
    QString command;
    // The toolkits need opposite switches: GTK 3 is told to stay off the accessibility bus, Qt is
    // told to turn accessibility on. Each optional setting carries its own trailing space, so
    // leaving it out leaves no gap.
    if (toolkit == Toolkit::gtk3)
        command = QStringLiteral("exec env GDK_BACKEND=%1 %2python3 %3 --out %4 %5")
                      .arg(xwayland ? QStringLiteral("x11") : QStringLiteral("wayland"),
                           accessible ? QString() : QStringLiteral("NO_AT_BRIDGE=1 "),
                           shellQuoted(QStringLiteral(PARLO_GTK_TEXT_TARGET)),
                           shellQuoted(target.textFile), files);
    else
        command =
            QStringLiteral("exec env QT_QPA_PLATFORM=%1 %2%3 --text-out %4 %5")
                .arg(xwayland ? QStringLiteral("xcb") : QStringLiteral("wayland"),
                     accessible ? QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ") : QString(),
                     shellQuoted(QStringLiteral(PARLO_QT_TEXT_TARGET)),
                     shellQuoted(target.textFile), files);
    // The window is sway's child and is not in `clients_`, so the destructor does not signal it
    // itself.
    swaymsg({QStringLiteral("exec"), command});
    // Under XWayland the X server gives the window the focus a moment after sway does.
    ParloBench::waitUntil(
        [&] {
            // The file checks come first because they are cheap; focusedTitle() starts a swaymsg
            // process on every call.
            return QFile::exists(target.textFile) && keptFocus(target) &&
                   focusedTitle() == target.title;
        },
        startTimeoutMs, QStringLiteral("the focused window ") + target.title);
    return target;
}

bool SwayDesktop::keptFocus(const Target& target) const {
    QFile file(target.focusFile);
    // The match is exact: "0 1" (lost) and "1 1" (lost and regained) both fail, as does a file
    // that is missing.
    return file.open(QIODevice::ReadOnly) && file.readAll() == "1 0";
}

QString SwayDesktop::textOf(const Target& target) const {
    QFile file(target.textFile);
    // A file that cannot be opened reads the same as an empty window.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Running out of time is not an error here: the last text seen is returned, so the caller's
// comparison can show how it differs from `expected`.
QString SwayDesktop::waitForText(const Target& target, const QString& expected,
                                 int timeoutMs) const {
    QString now;
    try {
        ParloBench::waitUntil(
            [&] {
                now = textOf(target);
                return now == expected;
            },
            timeoutMs, QStringLiteral("the text in ") + target.title);
    } catch (const BenchError&) {
    }
    return now;
}

// Empty when sway's tree has no focused window; a failing swaymsg throws instead.
QString SwayDesktop::focusedTitle() const {
    const auto tree =
        QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}));
    const auto window = Parlo::SwayFrontmostApplication::focusedWindowIn(tree.object());
    return window ? window->value(QStringLiteral("name")).toString() : QString();
}

} // namespace ParloTesting
