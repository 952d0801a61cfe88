/*
 * Keeps one child server process alive through a small state machine driven by two timers and the
 * process's signals. launch() starts the child, then healthTimer_ polls it over HTTP until
 * checkHealth() accepts an answer. A failed start, a timeout, a port conflict or an exit goes
 * through retryLater(), which ends what is left of the child and sets retryTimer_ to call launch()
 * again. endProcess() is the common way to drop a child, and setState() tells listeners about
 * changes.
 */
#include "ManagedWhisperServer.h"

#include "ListeningSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace Parlo {

namespace {

QString text(const char* source) {
    return QCoreApplication::translate("ManagedWhisperServer", source);
}

// A port the kernel just handed out on 127.0.0.1 and nobody listens on; the server binds it a
// moment later, and a server that lost that race exits and is started on another.
quint16 freeLoopbackPort() {
    // Port 0 lets the kernel choose, and the probe gives the port up again when it goes out of
    // scope on return.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

int threadCount() {
    // hardware_concurrency() may return 0 when the count is unknown, and the lower bound turns
    // that into one thread. With 6 hardware threads the result is 3, with 32 it is 8.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u));
}

} // namespace

QString ManagedWhisperServer::defaultLogPath() {
    const QString state =
        qEnvironmentVariable("XDG_STATE_HOME", QDir::homePath() + QStringLiteral("/.local/state"));
    return state + QStringLiteral("/parlo/whisper-server.log");
}

ManagedWhisperServer::ManagedWhisperServer(QObject* parent)
    : ManagedWhisperServer(Options(), parent) {}

ManagedWhisperServer::ManagedWhisperServer(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , log_(options_.logPath, options_.logBytes) {
    // A proxy set for the application must not receive requests meant for 127.0.0.1.
    network_.setProxy(QNetworkProxy::NoProxy);
    // A redirect stays a 3xx status, which checkHealth() treats as not ready, so a probe never
    // follows it to another address.
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    healthTimer_.setInterval(options_.healthInterval);
    connect(&healthTimer_, &QTimer::timeout, this, &ManagedWhisperServer::checkHealth);
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &ManagedWhisperServer::launch);
}

ManagedWhisperServer::~ManagedWhisperServer() {
    endProcess();
}

qint64 ManagedWhisperServer::processId() const {
    return process_ ? process_->processId() : 0;
}

void ManagedWhisperServer::start(const QString& program, const QString& model) {
    // A failed server that waits for its retry also counts as running here, so repeated calls with
    // the same pair neither cut the delay short nor reset the failure count.
    if (program == program_ && model == model_ && state_ != State::stopped)
        return;
    endProcess();
    program_ = program;
    model_ = model;
    launches_ = 0;
    failuresInRow_ = 0;
    launch();
}

void ManagedWhisperServer::stop() {
    endProcess();
    program_.clear();
    model_.clear();
    setState(State::stopped);
}

// Blocks the calling thread for up to about three seconds: two after the polite request, one after
// the kill. Without a process it only stops the timers.
void ManagedWhisperServer::endProcess() {
    retryTimer_.stop();
    healthTimer_.stop();
    if (!process_)
        return;
    // Possibly called from one of the process's own signals: it is deleted once they return.
    QProcess* process = process_.release();
    // Must come before the waits below: they can emit finished(), and onExited() would then
    // schedule a restart of a server that is being ended on purpose.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(2'000)) {
            process->kill();
            process->waitForFinished(1'000);
        }
    }
    process->deleteLater();
}

void ManagedWhisperServer::launch() {
    endProcess();
    port_ = options_.choosePort ? options_.choosePort() : freeLoopbackPort();
    url_ = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program_);
    process_->setArguments({QStringLiteral("--model"), model_, QStringLiteral("--host"),
                            QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                            QString::number(port_), QStringLiteral("--threads"),
                            QString::number(threadCount())});
    // The server writes temporary files into its working folder.
    process_->setWorkingDirectory(QDir::tempPath());
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardInputFile(QProcess::nullDevice());
    // Taken before the fork, because the child needs the parent's id to compare with.
    const pid_t parent = ::getpid();
    process_->setChildProcessModifier([parent] {
        // Ends the server when Parlo ends, however it ends; a Parlo gone before this line
        // leaves the child with another parent.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
    connect(process_.get(), &QProcess::readyRead, this,
            [this] { log_.append(process_->readAll()); });
    connect(process_.get(), &QProcess::finished, this, &ManagedWhisperServer::onExited);
    connect(process_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Other errors are left alone: a crash also emits finished(), so handling it here too
        // would count one death twice.
        if (error == QProcess::FailedToStart)
            retryLater(
                text("The server program couldn't be started: %1").arg(process_->errorString()));
    });
    ++launches_;
    setState(State::starting);
    sinceLaunch_.start();
    process_->start();
    healthTimer_.start();
}

void ManagedWhisperServer::checkHealth() {
    // The timer ticks faster than a slow request times out, so probing_ keeps it to one request at
    // a time.
    if (!process_ || probing_ || state_ != State::starting)
        return;
    if (sinceLaunch_.elapsed() > options_.readyTimeout.count()) {
        retryLater(text("The server didn't become ready within %1 seconds.")
                       .arg(options_.readyTimeout.count() / 1000));
        return;
    }
    QNetworkRequest request(url_.resolved(QUrl(QStringLiteral("/health"))));
    request.setTransferTimeout(1'000);
    QNetworkReply* reply = network_.get(request);
    probing_ = true;
    // The reply can arrive after this child was replaced; comparing the id keeps an old answer
    // from marking the new child ready.
    const qint64 pid = process_->processId();
    connect(reply, &QNetworkReply::finished, this, [this, reply, pid] {
        reply->deleteLater();
        probing_ = false;
        // Without an HTTP response, for example while nothing listens yet, this is 0 and the next
        // tick tries again.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!process_ || process_->processId() != pid || state_ != State::starting)
            return;
        // 503 while the model loads; servers before /health existed answer 404 once up.
        if (status != 200 && status != 404)
            return;
        // An answer alone doesn't show that the child gave it, so the listeners on the port are
        // checked before its address is handed out.
        if (!ListeningSocket::onlyProcess(pid, port_)) {
            retryLater(text("Another program listens on port %1 too.").arg(port_));
            return;
        }
        healthTimer_.stop();
        sinceReady_.start();
        log_.append("parlo: ready at " + url_.toEncoded() + '\n');
        setState(State::ready);
    });
}

void ManagedWhisperServer::onExited(int code, QProcess::ExitStatus status) {
    // Output still in the pipe has to reach the log first, since the last line helps choose the
    // reason.
    if (process_)
        log_.append(process_->readAll());
    const QString last = log_.lastLine();
    QString reason;
    if (status == QProcess::CrashExit)
        reason = text("The server stopped unexpectedly.");
    else if (code == 3)
        reason = text("The server couldn't load the model.");
    else if (last.contains(QStringLiteral("couldn't bind")))
        reason = text("The server couldn't use its port.");
    else
        reason = text("The server ended (exit code %1).").arg(code);
    if (!last.isEmpty())
        reason += u' ' + text("It said: %1").arg(last);
    retryLater(reason);
}

void ManagedWhisperServer::retryLater(const QString& reason) {
    // Read before setState() below replaces the ready state.
    const bool wasStable =
        state_ == State::ready && sinceReady_.elapsed() >= options_.stableAfter.count();
    endProcess();
    failuresInRow_ = wasStable ? 1 : failuresInRow_ + 1;
    // With the default options the delays run 1 s, 2 s, 4 s and so on; the seventh failure in a
    // row would give 64 s and is cut to 60 s. The shift stops at 16, so a long run of failures
    // can't overflow it.
    const std::chrono::milliseconds delay = std::min(
        options_.longestRetry,
        std::chrono::milliseconds(options_.firstRetry.count() << std::min(failuresInRow_ - 1, 16)));
    setState(State::failed, reason);
    log_.append("parlo: " + reason.toUtf8() + " Starting again in " +
                QByteArray::number(delay.count()) + " ms.\n");
    retryTimer_.start(delay);
}

void ManagedWhisperServer::setState(State state, const QString& reason) {
    // A repeated state with the same reason emits nothing. Both fields are set before the signal,
    // so slots read the new values.
    if (state == state_ && reason == reason_)
        return;
    state_ = state;
    reason_ = reason;
    emit stateChanged();
}

} // namespace Parlo
