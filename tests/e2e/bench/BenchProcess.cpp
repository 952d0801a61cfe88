/*
 * Starts programs with fork and execve, each in its own process group, and collects their output
 * and exit code without blocking reads. start() prepares strings and descriptors before the fork,
 * because the child is limited to async-signal-safe calls until it execs. After that hasExited()
 * does the central work of draining the pipes and reaping the child, and waitForExit(), run() and
 * end() rely on polling it. The draining has to go on during a wait, since a child that fills a
 * pipe would block and not exit.
 */
#include "BenchProcess.h"

#include "BenchError.h"
#include "BenchWait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ParloBench {
namespace {

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Resets the descriptor to -1, so a second call does nothing and pipes that were not requested are
// skipped.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads until the pipe is empty, ended or failing. This needs the O_NONBLOCK that makePipe() sets
// on the read end; a blocking descriptor would hold up the event loop here.
QByteArray readAvailable(int fd) {
    QByteArray data;
    if (fd < 0)
        return data;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        data.append(buffer, count);
    }
    return data;
}

struct Pipe {
    int read = -1;
    int write = -1;
};

Pipe makePipe() {
    int fds[2];
    // O_CLOEXEC keeps both ends out of programs that are started later. The copies that dup2()
    // makes in execChild() lack the flag and so survive execve().
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw BenchError(QStringLiteral("cannot create a pipe: %1").arg(errnoText()));
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    return {fds[0], fds[1]};
}

// A socket pair rather than a pipe, so that writing after the child has gone fails with EPIPE
// instead of raising SIGPIPE in this process.
Pipe makeInputChannel() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        throw BenchError(QStringLiteral("cannot create a socket pair: %1").arg(errnoText()));
    ::shutdown(fds[0], SHUT_WR);
    return {fds[0], fds[1]};
}

// Everything below runs in the forked child before exec: async-signal-safe calls only.
[[noreturn]] void execChild(pid_t parent, const char* path, char* const* argv, char* const* envp,
                            int in, int out, int err, int notification, int notificationFd,
                            bool dieWithParent) {
    ::setpgid(0, 0);
    if (dieWithParent) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl() took effect, and then no death signal would
        // come. A changed parent id reveals this.
        if (::getppid() != parent)
            ::_exit(127);
    }
    // Ignored signals and the signal mask survive execve(), so both are reset; otherwise the
    // program would inherit this process's settings. SIGKILL and SIGSTOP cannot be changed and are
    // left out.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // dup2() onto the same number does nothing and would leave the close-on-exec flag set, so in
    // that case the flag is cleared directly.
    if (notification >= 0) {
        if (notification == notificationFd)
            ::fcntl(notification, F_SETFD, 0);
        else
            ::dup2(notification, notificationFd);
    }
    ::execve(path, argv, envp);
    ::_exit(127);
}

// The pointers lead into the strings' own storage, so the vector must stay alive and unchanged
// until execve(). The final null marks the end of the list for execve().
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::unique_ptr<BenchProcess> BenchProcess::start(const Options& options) {
    if (options.arguments.isEmpty())
        throw BenchError(QStringLiteral("no program given for %1").arg(options.name));
    QString program = options.arguments.first();
    // The lookup uses this process's PATH, not the one in options.environment.
    if (!program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || ::access(QFile::encodeName(program).constData(), X_OK) != 0)
        throw BenchError(
            QStringLiteral("cannot start %1: program \"%2\" not found or not executable")
                .arg(options.name, options.arguments.first()));

    std::vector<std::string> args;
    for (const QString& a : options.arguments)
        args.push_back(a.toStdString());
    std::vector<std::string> env;
    for (const QString& e : options.environment)
        env.push_back(e.toStdString());
    const std::string path = QFile::encodeName(program).toStdString();
    std::vector<char*> argv = pointersTo(args);
    std::vector<char*> envp = pointersTo(env);

    std::unique_ptr<BenchProcess> process(new BenchProcess);
    process->name_ = options.name;
    process->logPath_ = options.logPath;
    const QByteArray logFile =
        options.logPath.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(options.logPath);
    int log = ::open(logFile.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (log < 0 || devNull < 0) {
        closeFd(log);
        closeFd(devNull);
        throw BenchError(
            QStringLiteral("cannot open %1: %2").arg(QString::fromUtf8(logFile), errnoText()));
    }
    Pipe out, err, notification, input;
    if (options.inputPipe)
        input = makeInputChannel();
    if (options.captureStdout)
        out = makePipe();
    if (options.captureStderr)
        err = makePipe();
    if (options.notificationFd >= 0)
        notification = makePipe();

    // Taken before the fork, so the child can compare it with getppid().
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        execChild(parent, path.c_str(), argv.data(), envp.data(),
                  input.read >= 0 ? input.read : devNull, out.write >= 0 ? out.write : log,
                  err.write >= 0 ? err.write : log, notification.write, options.notificationFd,
                  options.dieWithParent);
    // Closing descriptors may overwrite errno, which the fork error below still needs.
    const int forkErrno = errno;
    // The child's ends are closed in the parent. If input.read stayed open here, writeInput()
    // could go on succeeding after the child has gone.
    closeFd(log);
    closeFd(devNull);
    closeFd(out.write);
    closeFd(err.write);
    closeFd(notification.write);
    closeFd(input.read);
    // From here the process object owns the descriptors, so its destructor closes them even when
    // the fork failed.
    process->inputWriteFd_ = input.write;
    process->stdoutFd_ = out.read;
    process->stderrFd_ = err.read;
    process->notificationReadFd_ = notification.read;
    if (pid < 0) {
        errno = forkErrno;
        throw BenchError(QStringLiteral("cannot fork for %1: %2").arg(options.name, errnoText()));
    }
    ::setpgid(pid, pid);
    // Parent and child both call setpgid(), so the group exists by the time signalGroup() can be
    // used, whichever of the two runs first.
    process->pid_ = pid;
    return process;
}

BenchProcess::Result BenchProcess::run(const Options& options, int timeoutMs) {
    Options captured = options;
    captured.captureStdout = true;
    captured.captureStderr = true;
    auto process = start(captured);
    if (!process->waitForExit(timeoutMs)) {
        process->signalGroup(SIGKILL);
        // Reaps the killed child and drains its last output, so the error can quote it.
        process->waitForExit(2000);
        throw BenchError(QStringLiteral("%1 did not finish within %2 ms: %3")
                             .arg(options.name)
                             .arg(timeoutMs)
                             .arg(QString::fromUtf8(process->takeStandardError())));
    }
    return {process->exitCode(), process->takeStandardOutput(), process->takeStandardError()};
}

QByteArray BenchProcess::runChecked(const Options& options, int timeoutMs) {
    const Result result = run(options, timeoutMs);
    // A program killed by a signal has exit code -1 and so counts as failed too.
    if (result.exitCode != 0)
        throw BenchError(QStringLiteral("\"%1\" failed (exit code %2): %3")
                             .arg(options.arguments.join(QLatin1Char(' ')))
                             .arg(result.exitCode)
                             .arg(QString::fromUtf8(result.standardError.trimmed())));
    return result.standardOutput;
}

// The group is signalled even when the child itself was already reaped, which also ends helpers
// left in it. waitpid() runs only for a child not yet reaped, so that no zombie remains.
BenchProcess::~BenchProcess() {
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        if (!exited_)
            ::waitpid(pid_, nullptr, 0);
    }
    closeFd(stdoutFd_);
    closeFd(stderrFd_);
    closeFd(notificationReadFd_);
    closeFd(inputWriteFd_);
}

void BenchProcess::drainPipes() {
    stdout_.append(readAvailable(stdoutFd_));
    stderr_.append(readAvailable(stderrFd_));
}

bool BenchProcess::hasExited() {
    drainPipes();
    if (exited_)
        return true;
    int status = 0;
    const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, for instance because it was reaped
    // elsewhere. Its status is then unknown and the exit code is -1, as after a signal.
    if (reaped == pid_ || (reaped < 0 && errno == ECHILD)) {
        exited_ = true;
        exitCode_ = reaped == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Drained again because the child may have written between the first read and its exit.
        drainPipes();
    }
    return exited_;
}

bool BenchProcess::waitForExit(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The child is checked before the deadline, so even a timeout of 0 tests it once.
    while (!hasExited()) {
        if (deadline.hasExpired())
            return false;
        pause(2);
    }
    return true;
}

void BenchProcess::signalGroup(int signal) const {
    // The negative id addresses the group. Without the check, a pid_ of -1 would turn into process
    // 1.
    if (pid_ > 0)
        ::kill(-pid_, signal);
}

void BenchProcess::end(int graceMs) {
    signalGroup(SIGTERM);
    if (!waitForExit(graceMs)) {
        signalGroup(SIGKILL);
        waitForExit(2000);
    }
}

// MSG_NOSIGNAL makes a vanished reader an error return instead of a SIGPIPE. A partial send also
// counts as failure.
bool BenchProcess::writeInput(const QByteArray& data) {
    return inputWriteFd_ >= 0 &&
           ::send(inputWriteFd_, data.constData(), data.size(), MSG_NOSIGNAL) == data.size();
}

QByteArray BenchProcess::readNotification() {
    notification_.append(readAvailable(notificationReadFd_));
    return notification_;
}

QByteArray BenchProcess::takeStandardOutput() {
    drainPipes();
    return std::exchange(stdout_, {});
}

QByteArray BenchProcess::takeStandardError() {
    drainPipes();
    return std::exchange(stderr_, {});
}

QString BenchProcess::logTail(int lines) const {
    QFile file(logPath_);
    if (logPath_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> all = file.readAll().trimmed().split('\n');
    // With 40 log lines and lines = 15 the slice starts at 25; a shorter log starts at 0 and is
    // returned whole.
    return QString::fromUtf8(all.mid(std::max<qsizetype>(0, all.size() - lines)).join('\n'));
}

} // namespace ParloBench
