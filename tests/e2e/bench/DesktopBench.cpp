/*
 * Builds a private X desktop out of separate programs and takes it down again. start() prepares
 * the folders and variables, then starts the sound server, the display, the two buses, the window
 * manager and the tray, polling until they answer. variables_ carries state between the steps: the
 * display number and session bus address are added once known, and programs started afterwards
 * inherit them. Long-running programs go through startProgram(), which stores them in processes_
 * and tells the watchdog. stop() gathers those processes and their descendants, ends them and then
 * removes the folder.
 */
#include "DesktopBench.h"

#include "BenchError.h"
#include "BenchWait.h"
#include "ProcessTable.h"
#include "ProcessWatchdog.h"
#include "X11Probe.h"
#include "XAuthority.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>

namespace ParloBench {
namespace {

// Limits one wait, not the whole start, which has several such waits in a row.
constexpr int readyTimeoutMs = 10000;
// The descriptor number as the child sees it, the first one after stdin, stdout and stderr. It
// goes both on the program's command line and to startProgram(), and the two must agree.
constexpr int notificationFd = 3;

QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// Expects a connection already opened under this name. Without one the interface is null and the
// answer is false, as it is when the query fails, so a polling caller simply tries again.
bool nameHasOwner(const QString& connection, const QString& name) {
    QDBusConnectionInterface* bus = QDBusConnection(connection).interface();
    return bus != nullptr && bus->isServiceRegistered(name).value();
}

// Blocks for up to 2 seconds. A failure comes back as an error message and not as an exception, so
// callers have to inspect the reply.
QDBusMessage callAccessibilityBus(const QString& connection, const QString& interface,
                                  const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), interface, method);
    call.setArguments(arguments);
    return QDBusConnection(connection).call(call, QDBus::Block, 2000);
}

// Order matters here: the remapped microphone and the loopback both read mic_sink.monitor, so
// mic_sink has to be loaded before them. The loopback also plays whatever is fed to the microphone
// on the speaker sink. %1 is the Pulse folder, which makes the socket path match the one in
// PULSE_SERVER.
const char* const pulseScript =
    R"(load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native
load-module module-null-sink sink_name=speaker rate=16000 channels=1 sink_properties=device.description=Speaker
load-module module-null-sink sink_name=mic_sink rate=16000 channels=1 sink_properties=device.description=MicrophoneFeed
suspend-sink mic_sink 1
load-module module-remap-source source_name=microphone master=mic_sink.monitor channels=1 source_properties=device.description=Microphone
load-module module-loopback source=mic_sink.monitor sink=speaker latency_msec=20 source_dont_move=true sink_dont_move=true
suspend-sink mic_sink 0
set-default-sink speaker
set-default-source microphone
)";

} // namespace

DesktopBench::DesktopBench()
    : DesktopBench(Options{}) {}

DesktopBench::DesktopBench(Options options)
    : options_(options) {
    // The variable can turn keeping on but not off: with any value other than 1 the caller's
    // option stands.
    if (qEnvironmentVariable("PARLO_BENCH_KEEP") == QLatin1String("1"))
        options_.keepFiles = true;
}

DesktopBench::~DesktopBench() {
    stop();
}

// XDG_DATA_HOME is in this list and also among the variables the bench sets. Code that uses both
// must therefore remove first and insert afterwards, or the bench's own value would be lost.
QStringList DesktopBench::removedVariables() {
    return {QStringLiteral("WAYLAND_DISPLAY"),
            QStringLiteral("WAYLAND_SOCKET"),
            QStringLiteral("XDG_SESSION_ID"),
            QStringLiteral("XDG_SESSION_DESKTOP"),
            QStringLiteral("XDG_CURRENT_DESKTOP"),
            QStringLiteral("DESKTOP_SESSION"),
            QStringLiteral("SESSION_MANAGER"),
            QStringLiteral("NO_AT_BRIDGE"),
            QStringLiteral("PULSE_COOKIE"),
            QStringLiteral("PULSE_SINK"),
            QStringLiteral("PULSE_SOURCE"),
            QStringLiteral("XDG_DATA_HOME"),
            QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
            QStringLiteral("AT_SPI_BUS_ADDRESS")};
}

void DesktopBench::start() {
    if (running_)
        return;
    QElapsedTimer timer;
    timer.start();
    try {
        startOrThrow();
    } catch (const BenchError& error) {
        // The logs that explain the failure lie in the bench folder, so this one stop() keeps it
        // whatever the option says. rootDir_ stays set after stop(), which lets the message name
        // the folder.
        const bool keep = options_.keepFiles;
        options_.keepFiles = true;
        stop();
        options_.keepFiles = keep;
        throw BenchError(QStringLiteral("desktop bench did not start: %1\n(bench files kept in %2)")
                             .arg(QString::fromUtf8(error.what()), rootDir_));
    }
    startMs_ = timer.elapsed();
}

void DesktopBench::startOrThrow() {
    // Set before anything is started, because stop() returns at once when it is false and would
    // leave a half-started bench behind.
    running_ = true;
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    makeFolders();
    // This entry goes into the environment of the bench's programs and is inherited by their
    // helpers, so rememberProcesses() can find a helper that has lost its parent. The folder name
    // is unique, which keeps two benches apart.
    marker_ = "PARLO_DESKTOP_BENCH=" + QFile::encodeName(rootDir_);
    // Must exist before the first startProgram(), which registers the new process with it.
    watchdog_ =
        std::make_unique<ProcessWatchdog>(marker_, logDir() + QStringLiteral("/watchdog.log"));
    // The same bytes go into the authority file named by XAUTHORITY and later to X11Probe, so both
    // sides must use this one value.
    cookie_ = randomBytes(16);
    const QString xauthority = rootDir_ + QStringLiteral("/Xauthority");
    writeWildcardXAuthority(xauthority, cookie_);

    const QString home = rootDir_ + QStringLiteral("/home");
    // Assigning the whole map also drops the display and bus address of an earlier start. The new
    // ones are inserted by startDisplay() and startSessionBus().
    variables_ = {
        {QStringLiteral("HOME"), home},
        {QStringLiteral("XAUTHORITY"), xauthority},
        {QStringLiteral("XDG_RUNTIME_DIR"), rootDir_ + QStringLiteral("/runtime")},
        {QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config")},
        {QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share")},
        {QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state")},
        {QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache")},
        {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11")},
        {QStringLiteral("PULSE_RUNTIME_PATH"), rootDir_ + QStringLiteral("/pulse")},
        {QStringLiteral("PULSE_STATE_PATH"), rootDir_ + QStringLiteral("/pulse/state")},
        {QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:%1/pulse/native").arg(rootDir_)},
        {QStringLiteral("PULSE_CLIENTCONFIG"), rootDir_ + QStringLiteral("/pulse/client.conf")},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
    };
    // The sound server needs no display or bus, so it starts first and warms up meanwhile.
    BenchProcess& pulse = startSoundServer();
    soundServer_ = &pulse;
    // The display comes before the session bus because startSessionBus() hands a copy of
    // variables_ to the bus for services it starts on demand; DISPLAY must be in it by then.
    startDisplay();
    startSessionBus();
    startAccessibility();
    startWindowManagerAndTray();
    waitForSoundServer(pulse);
}

void DesktopBench::makeFolders() {
    // mkdtemp() overwrites the six X characters in this buffer, so after success the pattern
    // itself holds the path of the new folder.
    QByteArray pattern =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/parlo-bench-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr)
        throw BenchError(
            QStringLiteral("cannot create a temporary folder in %1").arg(QDir::tempPath()));
    rootDir_ = QFile::decodeName(pattern);
    // mkpath() creates parents as well, so "home" and "pulse" need no entries of their own.
    for (const char* sub : {"home/.config", "home/.local/share", "home/.local/state", "home/.cache",
                            "runtime", "pulse/state", "logs", "files"}) {
        if (!QDir(rootDir_).mkpath(QString::fromLatin1(sub)))
            throw BenchError(
                QStringLiteral("cannot create %1/%2").arg(rootDir_, QString::fromLatin1(sub)));
    }
    // The XDG base directory rules demand that the runtime folder be accessible to its owner
    // alone.
    QFile::setPermissions(rootDir_ + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Keeps Pulse clients from starting a daemon of their own while the server is down, for
    // example between killSoundServer() and restartSoundServer().
    QFile clientConf(rootDir_ + QStringLiteral("/pulse/client.conf"));
    if (!clientConf.open(QIODevice::WriteOnly) || clientConf.write("autospawn = no\n") < 0)
        throw BenchError(QStringLiteral("cannot write %1").arg(clientConf.fileName()));
}

// Later layers win: the inherited environment, then the bench's variables, then `extra`. The
// marker is already a complete NAME=value entry and is appended to the finished list.
QStringList DesktopBench::childEnvironment(const QMap<QString, QString>& extra) const {
    QProcessEnvironment env = environment();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    QStringList list = env.toStringList();
    list.append(QString::fromUtf8(marker_));
    return list;
}

QProcessEnvironment DesktopBench::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : removedVariables())
        env.remove(name);
    for (auto it = variables_.begin(); it != variables_.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// Call it after start(): before that variables_ is empty and the call would just remove variables.
// stop() does not undo the changes.
void DesktopBench::applyToThisProcess() const {
    for (const QString& name : removedVariables())
        qunsetenv(name.toLocal8Bit().constData());
    for (auto it = variables_.begin(); it != variables_.end(); ++it)
        qputenv(it.key().toLocal8Bit().constData(), it.value().toLocal8Bit());
}

BenchProcess& DesktopBench::startProgram(const QString& name, const QStringList& arguments,
                                         const QMap<QString, QString>& extra, int notification,
                                         bool captureStdout) {
    BenchProcess::Options options;
    options.name = name;
    options.arguments = arguments;
    options.environment = childEnvironment(extra);
    options.logPath = logDir() + QLatin1Char('/') + name + QStringLiteral(".log");
    options.notificationFd = notification;
    options.captureStdout = captureStdout;
    // processes_ owns the object through a pointer, so the returned reference survives growth of
    // the vector and stays valid until stop() clears it.
    processes_.push_back(BenchProcess::start(options));
    BenchProcess& process = *processes_.back();
    watchdog_->watchGroup(process.pid());
    return process;
}

void DesktopBench::waitFor(BenchProcess& process, const std::function<bool()>& ready, int timeoutMs,
                           const QString& what) {
    const auto describe = [&](const QString& problem) {
        const QString tail = process.logTail();
        return BenchError(
            QStringLiteral("%1; log %2%3")
                .arg(problem, process.logPath(),
                     tail.isEmpty() ? QStringLiteral(" is empty") : QStringLiteral(":\n") + tail));
    };
    bool exited = false;
    try {
        waitUntil(
            [&] {
                // An exit ends the polling at once, so a program that dies after 100 ms is
                // reported then and not after the full timeout. It is tested before ready(), so a
                // program that has died counts as failed even if its condition would hold.
                if (process.hasExited())
                    return exited = true;
                return ready();
            },
            timeoutMs, what);
    } catch (const BenchError& error) {
        // Errors thrown by ready() itself arrive here too and end the wait, with the log added to
        // their text.
        throw describe(QString::fromUtf8(error.what()));
    }
    if (exited)
        throw describe(QStringLiteral("%1 exited (code %2) before %3")
                           .arg(process.name())
                           .arg(process.exitCode())
                           .arg(what));
}

// The process must have been started with a notification descriptor. Waiting for the newline
// avoids taking a partial answer, such as "1" when "12\n" is on its way. The second read relies on
// readNotification() returning all text received so far.
QString DesktopBench::readLine(BenchProcess& process, int timeoutMs, const QString& what) {
    waitFor(
        process, [&] { return process.readNotification().contains('\n'); }, timeoutMs, what);
    return QString::fromUtf8(process.readNotification()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

void DesktopBench::startDisplay() {
    // With the default size this gives "1280x800x24", where 24 is the colour depth.
    const QString screen = QStringLiteral("%1x%2x24")
                               .arg(options_.screenSize.width())
                               .arg(options_.screenSize.height());
    // With -displayfd the server picks a free display number itself and writes it to the
    // descriptor, so parallel benches do not compete for one. -noreset keeps the server from
    // resetting when its last client disconnects, as short-lived tools do.
    BenchProcess& xvfb = startProgram(
        QStringLiteral("Xvfb"),
        {QStringLiteral("Xvfb"), QStringLiteral("-displayfd"), QString::number(notificationFd),
         QStringLiteral("-auth"), variables_.value(QStringLiteral("XAUTHORITY")),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
         QStringLiteral("-screen"), QStringLiteral("0"), screen},
        {}, notificationFd);
    bool valid = false;
    const int number =
        readLine(xvfb, readyTimeoutMs, QStringLiteral("Xvfb to report its display number"))
            .toInt(&valid);
    // A failed conversion yields 0, which would otherwise be taken for display :0, often the
    // user's real desktop.
    if (!valid)
        throw BenchError(
            QStringLiteral("Xvfb reported no display number; log %1").arg(xvfb.logPath()));
    variables_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number));
    // The probe gets the number and cookie directly, since start() leaves this process's own
    // DISPLAY and XAUTHORITY unchanged.
    x11_ = std::make_unique<X11Probe>(number, cookie_);
}

void DesktopBench::startSessionBus() {
    BenchProcess& bus =
        startProgram(QStringLiteral("dbus-session"),
                     {QStringLiteral("dbus-daemon"), QStringLiteral("--session"),
                      QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                      QStringLiteral("--address=unix:path=%1/runtime/bus").arg(rootDir_),
                      QStringLiteral("--print-address=%1").arg(notificationFd)},
                     {}, notificationFd);
    const QString address =
        readLine(bus, readyTimeoutMs, QStringLiteral("the session bus address"));
    variables_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // Qt keeps connection names per process, so the object's address is added to keep two live
    // benches apart. stop() uses the same name to disconnect.
    sessionConnection_ =
        QStringLiteral("parlo-bench-session-%1").arg(reinterpret_cast<quintptr>(this));
    QDBusConnection connection = QDBusConnection::connectToBus(address, sessionConnection_);
    if (!connection.isConnected())
        throw BenchError(QStringLiteral("cannot connect to the bench session bus %1: %2")
                             .arg(address, connection.lastError().message()));
    // Services the bus starts on demand run inside the bench too.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    // The marker is split at its first '=' since the bus wants names and values apart:
    // "PARLO_DESKTOP_BENCH=/tmp/parlo-bench-Ab12Cd" becomes the name before the sign and the path
    // after it. With it, services the bus starts can be found by rememberProcesses().
    QMap<QString, QString> activation = variables_;
    activation.insert(QString::fromUtf8(marker_.left(marker_.indexOf('='))),
                      QString::fromUtf8(marker_.mid(marker_.indexOf('=') + 1)));
    update.setArguments({QVariant::fromValue(activation)});
    connection.call(update, QDBus::Block, 2000);
}

// The steps build on each other: the launcher must own its name on the session bus before the
// status can be set and the address asked for, and the registry needs that address to join the
// second bus.
void DesktopBench::startAccessibility() {
    BenchProcess& launcher = startProgram(QStringLiteral("at-spi-bus-launcher"),
                                          {QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                           QStringLiteral("--launch-immediately")});
    const QString a11yBus = QStringLiteral("org.a11y.Bus");
    waitFor(
        launcher, [&] { return nameHasOwner(sessionConnection_, a11yBus); }, readyTimeoutMs,
        QStringLiteral("org.a11y.Bus on the session bus"));
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString status = QStringLiteral("org.a11y.Status");
    const QDBusMessage set = callAccessibilityBus(
        sessionConnection_, properties, QStringLiteral("Set"),
        {status, QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(true))});
    // Reading the property back proves that the setting took effect, beyond the call having been
    // accepted. The value arrives wrapped in a D-Bus variant, hence the two-step unwrapping below.
    const QDBusMessage get =
        callAccessibilityBus(sessionConnection_, properties, QStringLiteral("Get"),
                             {status, QStringLiteral("IsEnabled")});
    if (set.type() == QDBusMessage::ErrorMessage || get.arguments().isEmpty() ||
        !get.arguments().first().value<QDBusVariant>().variant().toBool())
        throw BenchError(QStringLiteral("could not turn on org.a11y.Status.IsEnabled: %1")
                             .arg(set.errorMessage() + get.errorMessage()));
    const QDBusMessage reply = callAccessibilityBus(
        sessionConnection_, QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"), {});
    const QString address = reply.arguments().value(0).toString();
    if (address.isEmpty())
        throw BenchError(
            QStringLiteral("the accessibility bus has no address: %1").arg(reply.errorMessage()));
    accessibilityBusAddress_ = address;

    // The address is passed to this program alone; in variables_ it would reach the applications
    // started later.
    BenchProcess& registry = startProgram(QStringLiteral("at-spi2-registryd"),
                                          {QStringLiteral("/usr/libexec/at-spi2-registryd")},
                                          {{QStringLiteral("AT_SPI_BUS_ADDRESS"), address}});
    // The registry's name lives on the accessibility bus, so the session connection cannot see it
    // and a second one is needed.
    accessibilityConnection_ =
        QStringLiteral("parlo-bench-a11y-%1").arg(reinterpret_cast<quintptr>(this));
    if (!QDBusConnection::connectToBus(address, accessibilityConnection_).isConnected())
        throw BenchError(QStringLiteral("cannot connect to the accessibility bus %1").arg(address));
    waitFor(
        registry,
        [&] {
            return nameHasOwner(accessibilityConnection_,
                                QStringLiteral("org.a11y.atspi.Registry"));
        },
        readyTimeoutMs, QStringLiteral("org.a11y.atspi.Registry on the accessibility bus"));
}

void DesktopBench::startWindowManagerAndTray() {
    // A running openbox process is not enough: the probe has to see it managing the screen before
    // the start goes on.
    BenchProcess& openbox = startProgram(QStringLiteral("openbox"), {QStringLiteral("openbox")});
    waitFor(
        openbox, [&] { return x11_->hasWindowManager(); }, readyTimeoutMs,
        QStringLiteral("openbox to manage the screen"));
    if (!options_.withTray)
        return;
    BenchProcess& trayer = startProgram(
        QStringLiteral("trayer"),
        {QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"),
         QStringLiteral("--align"), QStringLiteral("right"), QStringLiteral("--widthtype"),
         QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
         QStringLiteral("--SetDockType"), QStringLiteral("true")});
    waitFor(
        trayer, [&] { return x11_->hasTrayHost(); }, readyTimeoutMs,
        QStringLiteral("trayer to own the system tray selection"));
}

// Needs no bench object, but `pulseDir` must exist, as opening the script does not create folders.
QStringList DesktopBench::soundServerCommand(const QString& pulseDir) {
    const QString scriptPath = pulseDir + QStringLiteral("/bench.pa");
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly) ||
        script.write(QString::fromLatin1(pulseScript).arg(pulseDir).toUtf8()) < 0)
        throw BenchError(QStringLiteral("cannot write %1").arg(scriptPath));
    // Flushes the script to disk before the daemon reads it.
    script.close();
    // -n skips the default configuration, so the script alone decides which modules load.
    // --daemonize=no keeps the server in the process that was started, so that signals and the log
    // concern the right one, and an idle time of -1 stops it from quitting while nothing plays.
    return {QStringLiteral("pulseaudio"),
            QStringLiteral("-n"),
            QStringLiteral("-F"),
            scriptPath,
            QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--use-pid-file=no"),
            QStringLiteral("--disable-shm=yes"),
            QStringLiteral("--realtime=no"),
            QStringLiteral("--high-priority=no"),
            QStringLiteral("--log-target=stderr")};
}

BenchProcess& DesktopBench::startSoundServer() {
    return startProgram(QStringLiteral("pulseaudio"),
                        soundServerCommand(rootDir_ + QStringLiteral("/pulse")));
}

void DesktopBench::waitForSoundServer(BenchProcess& pulse) {
    waitFor(
        pulse,
        [&] {
            // pactl finds the server through PULSE_SERVER. A non-zero exit code just means another
            // poll, but a pactl still hanging after 5000 ms throws and ends the wait.
            return run({QStringLiteral("pactl"), QStringLiteral("info")}, 5000).exitCode == 0;
        },
        readyTimeoutMs, QStringLiteral("pulseaudio to answer pactl info"));
}

void DesktopBench::killSoundServer() {
    if (soundServer_ == nullptr)
        return;
    soundServer_->signalGroup(SIGKILL);
    if (!soundServer_->waitForExit(5000))
        throw BenchError(QStringLiteral("pulseaudio did not end after SIGKILL"));
    // Makes a second kill do nothing. The ended process object itself stays in processes_ until
    // stop().
    soundServer_ = nullptr;
    // A killed server leaves its socket behind; the next one would refuse to start.
    QFile::remove(rootDir_ + QStringLiteral("/pulse/native"));
}

// Also works after killSoundServer(), whose work is then skipped. The socket path is the same as
// before, so PULSE_SERVER in programs already running stays right.
void DesktopBench::restartSoundServer() {
    killSoundServer();
    soundServer_ = &startSoundServer();
    waitForSoundServer(*soundServer_);
}

BenchProcess& DesktopBench::launch(const QString& name, const QStringList& arguments,
                                   const QProcessEnvironment& extra, bool captureStdout) {
    if (!running_)
        throw BenchError(
            QStringLiteral("cannot launch %1: the desktop bench is not running").arg(name));
    QMap<QString, QString> extraVariables;
    // Copied into the map type that startProgram() takes; a name the bench also sets is overridden
    // by the caller's value.
    for (const QString& key : extra.keys())
        extraVariables.insert(key, extra.value(key));
    return startProgram(name, arguments, extraVariables, -1, captureStdout);
}

// The process stays in processes_, so the caller's reference remains valid afterwards.
void DesktopBench::terminate(BenchProcess& process, int graceMs) {
    process.end(graceMs);
}

BenchProcess::Result DesktopBench::run(const QStringList& arguments, int timeoutMs) const {
    BenchProcess::Options options;
    // value(0) yields an empty name for an empty list, where at(0) would be out of range. Such
    // short runs are not stored in processes_ or given to the watchdog.
    options.name = arguments.value(0);
    options.arguments = arguments;
    options.environment = childEnvironment();
    return BenchProcess::run(options, timeoutMs);
}

QByteArray DesktopBench::runChecked(const QStringList& arguments, int timeoutMs) const {
    BenchProcess::Options options;
    options.name = arguments.value(0);
    options.arguments = arguments;
    options.environment = childEnvironment();
    return BenchProcess::runChecked(options, timeoutMs);
}

void DesktopBench::screenshot(const QString& pngPath, const QString& window) const {
    // Naming a window makes ImageMagick's import capture it directly; otherwise it would wait for
    // a mouse click.
    runChecked({QStringLiteral("import"), QStringLiteral("-window"), window, pngPath}, 20000);
}

QRect DesktopBench::windowGeometry(const QString& window) const {
    // xwininfo's absolute position is the client area's; xdotool adds a window manager's frame
    // offset a second time to a framed window.
    const QString info =
        QString::fromUtf8(runChecked({QStringLiteral("xwininfo"), QStringLiteral("-id"), window}));
    // Splits lines at the first colon: "  Width: 640" is stored as "Width" with 640. Text that is
    // no number becomes 0, and so does a label missing from the output.
    QMap<QString, int> values;
    for (const QString& line : info.split(u'\n', Qt::SkipEmptyParts))
        values.insert(line.section(u':', 0, 0).trimmed(), line.section(u':', 1).trimmed().toInt());
    return {values.value(QStringLiteral("Absolute upper-left X")),
            values.value(QStringLiteral("Absolute upper-left Y")),
            values.value(QStringLiteral("Width")), values.value(QStringLiteral("Height"))};
}

// Combines three sources: the started programs, their descendants in the process tree, and
// processes carrying the marker, which catches helpers whose parent has already gone. knownPids_
// only grows, so ended processes stay listed.
void DesktopBench::rememberProcesses() {
    QList<pid_t> roots;
    for (const auto& process : processes_)
        roots.append(process->pid());
    QList<pid_t> all = roots + ProcessTable::descendantsOf(roots);
    if (!marker_.isEmpty())
        all += ProcessTable::withEnvironmentEntry(marker_);
    for (pid_t pid : all)
        if (!knownPids_.contains(pid))
            knownPids_.append(pid);
}

QList<pid_t> DesktopBench::processIds() {
    rememberProcesses();
    return knownPids_;
}

QList<pid_t> DesktopBench::runningProcessIds() const {
    QList<pid_t> running;
    for (pid_t pid : knownPids_)
        if (ProcessTable::isRunning(pid))
            running.append(pid);
    return running;
}

void DesktopBench::endAll() {
    // Collects ended children first, including helpers adopted by this process as subreaper, and
    // then asks whether a known process still runs.
    const auto allGone = [this] {
        for (const auto& process : processes_)
            process->hasExited();
        for (pid_t pid : knownPids_)
            ProcessTable::reapIfChild(pid);
        return runningProcessIds().isEmpty();
    };
    // SIGTERM gets 2000 ms and SIGKILL 3000 ms, so this takes about 5 seconds at worst. A timeout
    // leads to the next round or, after SIGKILL, to a quiet return, because the destructor runs
    // this code too.
    for (int signal : {SIGTERM, SIGKILL}) {
        for (const auto& process : processes_)
            process->signalGroup(signal);
        // Reaches processes that have left the groups signalled above.
        for (pid_t pid : runningProcessIds())
            ::kill(pid, signal);
        try {
            waitUntil(allGone, signal == SIGTERM ? 2000 : 3000, QStringLiteral("the bench to end"));
            return;
        } catch (const BenchError&) {
        }
    }
}

void DesktopBench::stop() {
    if (!running_)
        return;
    QElapsedTimer timer;
    timer.start();
    // The bench's own connections are closed before the bus daemons at their other end are killed.
    if (!sessionConnection_.isEmpty())
        QDBusConnection::disconnectFromBus(sessionConnection_);
    if (!accessibilityConnection_.isEmpty())
        QDBusConnection::disconnectFromBus(accessibilityConnection_);
    sessionConnection_.clear();
    accessibilityConnection_.clear();
    x11_.reset();
    // Has to run while the parents are alive, since the process tree no longer links their helpers
    // to them afterwards. endAll() works from the list made here.
    rememberProcesses();
    endAll();
    // From here on, references returned by launch() are invalid. The watchdog goes after the
    // processes, so they are covered until they have been dealt with.
    processes_.clear();
    watchdog_.reset();
    running_ = false;
    // Comes after the processes have been ended, as they write logs and other files into this
    // folder.
    if (!options_.keepFiles && !rootDir_.isEmpty())
        QDir(rootDir_).removeRecursively();
    stopMs_ = timer.elapsed();
}

} // namespace ParloBench
