#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <sys/types.h>

namespace ParloBench {

// One program started by the bench. The child leads a process group of its own (its helpers
// inherit it), is killed by the kernel when the thread that started it dies (PR_SET_PDEATHSIG),
// and is killed with its group when this object is destroyed while it still runs.
class BenchProcess {
public:
    struct Options {
        QString name;            // for messages
        QStringList arguments;   // program first; found on PATH when it has no slash
        QStringList environment; // complete, as KEY=VALUE
        QString logPath;         // stdout/stderr that are not captured go here (default /dev/null)
        bool captureStdout = false;
        bool captureStderr = false;
        // When >= 0, the child gets the write end of a pipe as this descriptor number and the
        // parent reads it through readNotification() (Xvfb -displayfd, dbus-daemon
        // --print-address).
        int notificationFd = -1;
        // The child reads its stdin from a pipe that the parent writes with writeInput().
        bool inputPipe = false;
        // Whether the kernel kills the child when the starting thread dies.
        bool dieWithParent = true;
    };

    struct Result {
        int exitCode = -1; // -1 when killed by a signal
        QByteArray standardOutput;
        QByteArray standardError;
    };

    // Throws BenchError when the program cannot be found or forked.
    static std::unique_ptr<BenchProcess> start(const Options& options);
    // Starts, waits (keeping the event loop running) and returns the result; throws BenchError
    // after killing the program when it outlives `timeoutMs`.
    static Result run(const Options& options, int timeoutMs);
    // Like run(), but returns stdout and throws BenchError when the exit code is not zero.
    static QByteArray runChecked(const Options& options, int timeoutMs);

    ~BenchProcess();
    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;

    const QString& name() const { return name_; }
    pid_t pid() const { return pid_; }
    const QString& logPath() const { return logPath_; }

    // Reaps the child if it has ended. Also drains the captured pipes.
    bool hasExited();
    // -1 while running or when ended by a signal.
    int exitCode() const { return exitCode_; }
    bool waitForExit(int timeoutMs);
    // Sends `signal` to the child's whole process group.
    void signalGroup(int signal) const;
    // Ends the child's group: SIGTERM, then SIGKILL after `graceMs`.
    void end(int graceMs);
    // Writes to the child's stdin pipe (inputPipe); false when the child has gone.
    bool writeInput(const QByteArray& data);
    // Everything the notification pipe delivered so far (non-blocking).
    QByteArray readNotification();
    // Captured output read so far; take… empties the buffer.
    QByteArray takeStandardOutput();
    QByteArray takeStandardError();
    // Last lines of the log file, for error messages.
    QString logTail(int lines = 15) const;

private:
    BenchProcess() = default;
    void drainPipes();

    QString name_;
    QString logPath_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
    int stdoutFd_ = -1;
    int stderrFd_ = -1;
    int notificationReadFd_ = -1;
    int inputWriteFd_ = -1;
    QByteArray stdout_;
    QByteArray stderr_;
    QByteArray notification_;
};

} // namespace ParloBench
