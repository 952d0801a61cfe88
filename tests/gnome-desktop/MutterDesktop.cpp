/*
 * Brings up a headless mutter on a bus and runtime folder of its own, and does not return from the
 * constructor until a client could use the session. The waits run in a fixed order: bus address
 * and Wayland socket, then X display and authority file, then the seat's keyboard. Each stage
 * stores what it found in a member, and sessionEnvironment() turns those members into NAME=value
 * strings, so that list is complete only after readXDisplay() has returned. applyToThisProcess()
 * copies most of the same list into the calling process.
 */
#include "MutterDesktop.h"

#include "bench/BenchError.h"
#include "bench/BenchWait.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ParloTesting {

namespace {

using ParloBench::BenchError;
using ParloBench::BenchProcess;

const QString waylandName = QStringLiteral("wayland-parlo");

// A file that is missing or can't be opened reads as empty, so the polling loops below can treat
// "not there yet" and "nothing in it yet" alike.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace

// Reports only the first missing program, in the order listed; the constructor puts the same text
// in its exception.
QString MutterDesktop::unavailableReason() {
    for (const char* program : {"mutter", "Xwayland", "dbus-run-session", "setpriv"})
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
    return {};
}

MutterDesktop::MutterDesktop()
    : WaylandDesktop(QStringLiteral("mutter"), false) {
    if (const QString reason = unavailableReason(); !reason.isEmpty())
        throw BenchError(QStringLiteral("no mutter session: ") + reason);
    // The session bus is mutter's: its address is written down before mutter takes over. Mutter
    // ends with dbus-run-session, which ends with this process.
    const QString busFile = folder_ + QStringLiteral("/bus");
    BenchProcess::Options options;
    options.name = QStringLiteral("mutter");
    // With sh -c, the argument after the script becomes $0 and the next one $1, so busFile is "$1"
    // in the script, while %1 is filled in by Qt. The address goes to a .part file first and is
    // then renamed, so a reader never sees half an address. exec keeps mutter in the shell's
    // process, a direct child of dbus-run-session, which is the parent whose end --pdeathsig
    // watches.
    options.arguments = {
        QStringLiteral("dbus-run-session"),
        QStringLiteral("--"),
        QStringLiteral("sh"),
        QStringLiteral("-c"),
        QStringLiteral("printf %s \"$DBUS_SESSION_BUS_ADDRESS\" > \"$1.part\" && mv \"$1.part\" "
                       "\"$1\" && exec setpriv --pdeathsig TERM mutter --headless --wayland "
                       "--wayland-display=%1 "
                       "--virtual-monitor 1280x720")
            .arg(waylandName),
        QStringLiteral("sh"),
        busFile};
    options.environment = {
        QStringLiteral("HOME=") + folder_,          QStringLiteral("XDG_RUNTIME_DIR=") + folder_,
        QStringLiteral("PATH=") + systemPath,       QStringLiteral("LC_ALL=C.UTF-8"),
        QStringLiteral("XDG_SESSION_TYPE=wayland"), QStringLiteral("XDG_CURRENT_DESKTOP=GNOME")};
    options.logPath = folder_ + QStringLiteral("/mutter.log");
    mutter_ = BenchProcess::start(options);
    ParloBench::waitUntil(
        [&] {
            // Checked on every poll, so a mutter that dies early fails at once with its log and
            // not with a bare timeout.
            if (mutter_->hasExited())
                throw BenchError(QStringLiteral("mutter ended at start:\n") + mutter_->logTail());
            // The bus file alone proves little, as it is written before mutter starts; the socket
            // in the runtime folder shows that mutter itself has come up.
            sessionBus_ = fileText(busFile);
            return !sessionBus_.isEmpty() && QFile::exists(folder_ + u'/' + waylandName);
        },
        startTimeoutMs, QStringLiteral("mutter's session bus and Wayland socket"));
    waylandDisplay_ = waylandName;
    readXDisplay();

    const QString ready = folder_ + QStringLiteral("/keyboard.ready");
    // The helper creates the ready file named on its command line. The reference is used by the
    // wait below, to tell a helper that ended from one that is still starting.
    BenchProcess& keyboard = startInSession(
        QStringLiteral("seat-keyboard"), {systemPython, QStringLiteral(PARLO_MUTTER_SEAT_KEYBOARD),
                                          QStringLiteral("--ready"), ready});
    ParloBench::waitUntil(
        [&] {
            if (keyboard.hasExited())
                throw BenchError(QStringLiteral("the seat's keyboard did not start:\n") +
                                 keyboard.logTail());
            return QFile::exists(ready);
        },
        startTimeoutMs, QStringLiteral("the seat's keyboard"));
}

// Mutter picks a free X display for XWayland and says which in its log; the X authority is a
// file of its own in the runtime folder.
void MutterDesktop::readXDisplay() {
    // Captures the display with its colon, for example ":1", the form that DISPLAY takes.
    static const QRegularExpression announced(QStringLiteral("Using public X11 display (:\\d+)"));
    ParloBench::waitUntil(
        [&] {
            if (mutter_->hasExited())
                throw BenchError(QStringLiteral("mutter ended at start:\n") + mutter_->logTail());
            const auto match = announced.match(fileText(mutter_->logPath()));
            // The authority file's name starts with a dot, so without QDir::Hidden it would not be
            // listed.
            const QStringList authorities = QDir(folder_).entryList(
                {QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
            if (!match.hasMatch() || authorities.isEmpty())
                return false;
            xDisplay_ = match.captured(1);
            xAuthority_ = folder_ + u'/' + authorities.first();
            // For ":1", mid(1) drops the colon and the path becomes /tmp/.X11-unix/X1. Until that
            // socket exists the poll goes on, and the next round sets both members again.
            return QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + xDisplay_.mid(1));
        },
        startTimeoutMs, QStringLiteral("mutter's XWayland"));
}

// Mutter is asked to end before the clients are stopped, and its process object is released last.
MutterDesktop::~MutterDesktop() {
    if (mutter_ && !mutter_->hasExited())
        mutter_->end(5000);
    stopClients();
    mutter_.reset();
}

QStringList MutterDesktop::sessionEnvironment() const {
    return {QStringLiteral("HOME=") + folder_,
            QStringLiteral("XDG_RUNTIME_DIR=") + folder_,
            QStringLiteral("WAYLAND_DISPLAY=") + waylandDisplay_,
            QStringLiteral("DISPLAY=") + xDisplay_,
            QStringLiteral("XAUTHORITY=") + xAuthority_,
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + sessionBus_,
            QStringLiteral("XDG_SESSION_TYPE=wayland"),
            QStringLiteral("XDG_CURRENT_DESKTOP=GNOME"),
            QStringLiteral("PATH=") + systemPath,
            QStringLiteral("LC_ALL=C.UTF-8")};
}

void MutterDesktop::applyToThisProcess() const {
    for (const QString& variable : sessionEnvironment()) {
        // Splits at the first '=' only, because values may contain more of them:
        // DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/bus gives the value unix:path=/tmp/bus.
        const qsizetype equals = variable.indexOf(u'=');
        const QString name = variable.left(equals);
        // PATH and HOME keep this process's own values; the session's versions are meant for
        // programs started inside it.
        if (name != QLatin1String("PATH") && name != QLatin1String("HOME"))
            qputenv(name.toLocal8Bit().constData(), variable.mid(equals + 1).toLocal8Bit());
    }
}

} // namespace ParloTesting
