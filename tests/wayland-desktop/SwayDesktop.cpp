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

namespace ParloTesting {

namespace {

using ParloBench::BenchError;
using ParloBench::BenchProcess;

// The first file in `folder` whose name matches `pattern` and that is a socket.
QString socketIn(const QString& folder, const QString& pattern) {
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList({pattern}, QDir::System | QDir::Files))
        if (!entry.fileName().endsWith(QLatin1String(".lock")))
            return entry.absoluteFilePath();
    return {};
}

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
    return benchUserMissing(QStringLiteral("sway"));
}

SwayDesktop::SwayDesktop(const QString& extraConfig)
    : WaylandDesktop(QStringLiteral("sway"), true) {
    if (const QString reason = unavailableReason(); !reason.isEmpty())
        throw BenchError(QStringLiteral("no sway session: ") + reason);
    const QString config = folder_ + QStringLiteral("/config");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("xwayland enable\ndefault_border pixel 1\nfocus_on_window_activation focus\n") <
            0 ||
        file.write(extraConfig.toUtf8()) < 0)
        throw BenchError(QStringLiteral("cannot write ") + config);
    file.close();

    BenchProcess::Options options;
    options.name = QStringLiteral("sway");
    options.arguments = asUser({QStringLiteral("dbus-run-session"), QStringLiteral("--"),
                                QStringLiteral("sway"), QStringLiteral("-c"), config});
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
            if (sway_->hasExited())
                throw BenchError(QStringLiteral("sway ended at start:\n") + sway_->logTail());
            waylandSocket_ = socketIn(folder_, QStringLiteral("wayland-*"));
            ipcSocket_ = socketIn(folder_, QStringLiteral("sway-ipc.*.sock"));
            return !waylandSocket_.isEmpty() && !ipcSocket_.isEmpty();
        },
        startTimeoutMs, QStringLiteral("sway's sockets"));
    ParloBench::waitUntil(
        [&] {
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
    swaymsg({QStringLiteral("exec"), QStringLiteral("env > ") + shellQuoted(path + ".part") +
                                         QStringLiteral(" && mv ") + shellQuoted(path + ".part") +
                                         u' ' + shellQuoted(path)});
    ParloBench::waitUntil([&] { return QFile::exists(path); }, startTimeoutMs,
                          QStringLiteral("sway's environment"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BenchError(QStringLiteral("cannot read ") + path);
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("DBUS_SESSION_BUS_ADDRESS="))
            sessionBus_ = QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1));
        else if (line.startsWith("DISPLAY="))
            xDisplay_ = QString::fromLocal8Bit(line.mid(line.indexOf('=') + 1));
    }
}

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

SwayDesktop::~SwayDesktop() {
    if (sway_ && !sway_->hasExited()) {
        try {
            swaymsg({QStringLiteral("exit")});
        } catch (const BenchError&) {
        }
        if (!sway_->waitForExit(5000))
            sway_->signalGroup(SIGKILL);
    }
    stopClients();
    sway_.reset();
}

void SwayDesktop::applyToThisProcess() const {
    qputenv("XDG_RUNTIME_DIR", folder_.toLocal8Bit());
    qputenv("WAYLAND_DISPLAY", QFileInfo(waylandSocket_).fileName().toLocal8Bit());
    qputenv("SWAYSOCK", ipcSocket_.toLocal8Bit());
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("XDG_CURRENT_DESKTOP", "sway");
}

QByteArray SwayDesktop::swaymsg(const QStringList& arguments) const {
    BenchProcess::Options options;
    options.name = QStringLiteral("swaymsg");
    options.arguments =
        QStringList{QStringLiteral("swaymsg"), QStringLiteral("-s"), ipcSocket_} + arguments;
    options.environment = {QStringLiteral("PATH=") + systemPath};
    return BenchProcess::runChecked(options, 10000);
}

bool SwayDesktop::hasFocus(const Target& target) const {
    return focusedTitle() == target.title;
}

QString SwayDesktop::focusedTitle() const {
    const auto tree =
        QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}));
    const auto window = Parlo::SwayFrontmostApplication::focusedWindowIn(tree.object());
    return window ? window->value(QStringLiteral("name")).toString() : QString();
}

} // namespace ParloTesting
