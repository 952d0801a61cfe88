#pragma once

#include "BenchProcess.h"
#include "TargetHost.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace ParloBench {

class ProcessWatchdog;
class X11Probe;

// A private desktop for end-to-end scenarios: Xvfb on a display number of its own, openbox,
// a D-Bus session bus with the accessibility bus enabled and its registry, trayer as the tray
// host, and a PulseAudio daemon whose default source is a virtual microphone fed by the sink
// "mic_sink". Everything lives under one temporary folder (HOME, XDG_RUNTIME_DIR, the Pulse
// runtime folder, logs), so the user's display, home and sound server are never touched.
//
// Threads: use from one thread (the one with the Qt event loop, if any). Waits keep that event
// loop running. Starting marks this process as a child subreaper so that the helpers the bench
// programs start are reaped here. stop() (also from the destructor) ends exactly the processes
// the bench started, by process group and PID; a watchdog process and PR_SET_PDEATHSIG end them
// when this process dies first.
class DesktopBench final : public TargetHost {
public:
    struct Options {
        QSize screenSize{1280, 800};
        // Keep the temporary folder (logs, screenshots) after stop(); also set by the environment
        // variable PARLO_BENCH_KEEP=1.
        bool keepFiles = false;
        // Without it the desktop has no system tray (GNOME without AppIndicator).
        bool withTray = true;
    };

    DesktopBench();
    explicit DesktopBench(Options options);
    ~DesktopBench() override;
    DesktopBench(const DesktopBench&) = delete;
    DesktopBench& operator=(const DesktopBench&) = delete;

    // Starts everything and waits until each part answers; throws BenchError saying which part
    // failed and why (the partial bench is stopped first).
    void start();
    // Stops every process of the bench; safe to call more than once. Never throws.
    void stop();
    bool isRunning() const { return running_; }

    // The environment for programs run inside the bench: this process's environment with the
    // bench's variables set and the real desktop's removed.
    QProcessEnvironment environment() const;
    // Sets the bench's variables in this process (and removes the real desktop's), for a
    // QGuiApplication or libatspi created afterwards in this process.
    void applyToThisProcess() const;
    // Variables the bench sets, and the ones it removes.
    const QMap<QString, QString>& variables() const { return variables_; }
    static QStringList removedVariables();

    // Not among variables(): Qt 6.4 applications ignore the accessibility bus when
    // AT_SPI_BUS_ADDRESS is set; they and libatspi find it through the session bus instead.
    QString accessibilityBusAddress() const { return accessibilityBusAddress_; }
    QSize screenSize() const { return options_.screenSize; }
    QString display() const { return variables_.value(QStringLiteral("DISPLAY")); }
    QString rootDir() const { return rootDir_; }
    QString logDir() const { return rootDir_ + QStringLiteral("/logs"); }
    // A path under the bench's temporary folder, for files a scenario makes.
    QString filePath(const QString& name) const override {
        return rootDir_ + QStringLiteral("/files/") + name;
    }

    // Starts a program inside the bench; the bench owns it and ends it at stop() at the latest.
    // Its output goes to logDir()/<name>.log unless `captureStdout` keeps stdout for
    // BenchProcess::takeStandardOutput(). Throws BenchError.
    BenchProcess& launch(const QString& name, const QStringList& arguments,
                         const QProcessEnvironment& extra = {}, bool captureStdout = false);
    // Ends a launched program (SIGTERM to its group, then SIGKILL after `graceMs`).
    void terminate(BenchProcess& process, int graceMs = 1000) override;
    BenchProcess& launchTarget(const QString& name, const QStringList& arguments,
                               const QProcessEnvironment& extra) override {
        return launch(name, arguments, extra);
    }
    // Runs a short program inside the bench and returns its result; throws BenchError when it
    // does not finish within `timeoutMs`.
    BenchProcess::Result run(const QStringList& arguments, int timeoutMs = 10000) const;
    // Like run(), but throws BenchError when the program exits with a non-zero code.
    QByteArray runChecked(const QStringList& arguments, int timeoutMs = 10000) const;

    // Saves a PNG of the whole screen ("root") or of one X window id; throws BenchError.
    void screenshot(const QString& pngPath, const QString& window = QStringLiteral("root")) const;
    // Where an X window (id as xdotool gives it) is on screen; throws BenchError.
    QRect windowGeometry(const QString& window) const;

    // Kills the sound server with SIGKILL, as a crash would, and waits until it is gone.
    void killSoundServer();
    // Starts the sound server again with its first configuration; returns once it answers.
    void restartSoundServer();

    // Every process of the bench seen so far (started programs and their helpers).
    QList<pid_t> processIds();
    // Of processIds(), the ones still running.
    QList<pid_t> runningProcessIds() const;

    // Writes the sound server's configuration into `pulseDir` and returns the command that
    // starts it: its socket is `pulseDir`/native, its default source the virtual microphone fed
    // by the sink "mic_sink". Throws BenchError.
    static QStringList soundServerCommand(const QString& pulseDir);

    qint64 startMilliseconds() const { return startMs_; }
    qint64 stopMilliseconds() const { return stopMs_; }

private:
    void startOrThrow();
    void makeFolders();
    BenchProcess& startProgram(const QString& name, const QStringList& arguments,
                               const QMap<QString, QString>& extra = {}, int notificationFd = -1,
                               bool captureStdout = false);
    void waitFor(BenchProcess& process, const std::function<bool()>& ready, int timeoutMs,
                 const QString& what);
    QString readLine(BenchProcess& process, int timeoutMs, const QString& what);
    void startDisplay();
    void startSessionBus();
    void startAccessibility();
    void startWindowManagerAndTray();
    BenchProcess& startSoundServer();
    void waitForSoundServer(BenchProcess& pulse);
    QStringList childEnvironment(const QMap<QString, QString>& extra = {}) const;
    void rememberProcesses();
    void endAll();

    Options options_;
    bool running_ = false;
    QString rootDir_;
    QByteArray cookie_;
    QByteArray marker_;
    QMap<QString, QString> variables_;
    QString sessionConnection_;
    QString accessibilityConnection_;
    QString accessibilityBusAddress_;
    std::unique_ptr<ProcessWatchdog> watchdog_;
    std::unique_ptr<X11Probe> x11_;
    std::vector<std::unique_ptr<BenchProcess>> processes_;
    BenchProcess* soundServer_ = nullptr;
    QList<pid_t> knownPids_;
    qint64 startMs_ = 0;
    qint64 stopMs_ = 0;
};

} // namespace ParloBench
