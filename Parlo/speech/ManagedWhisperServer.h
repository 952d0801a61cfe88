#pragma once

#include "BoundedLog.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

namespace Parlo {

// Runs whisper.cpp's server as Parlo's child on a free port of 127.0.0.1 and nowhere else. The
// child ends with Parlo, also when Parlo is killed (the kernel signals it when its parent dies).
// It counts as ready once it answers its health check and is the only one listening on its port;
// when it dies it is started again after a delay that doubles up to a bound; its output goes to
// a bounded log, with a line "parlo: …" when it becomes ready or fails. Main thread only.
class ManagedWhisperServer : public QObject {
    Q_OBJECT

public:
    enum class State { stopped, starting, ready, failed };

    struct Options {
        std::chrono::milliseconds healthInterval{200};
        std::chrono::milliseconds readyTimeout{180'000}; // a large model loads for a while
        std::chrono::milliseconds firstRetry{1'000};
        std::chrono::milliseconds longestRetry{60'000};
        // After this long ready, a death counts as the first again.
        std::chrono::milliseconds stableAfter{60'000};
        QString logPath = defaultLogPath();
        // Picks the port of each start; none: one the kernel hands out as free.
        std::function<quint16()> choosePort;
        qint64 logBytes = 256 * 1024;
    };

    static QString defaultLogPath();

    explicit ManagedWhisperServer(QObject* parent = nullptr);
    explicit ManagedWhisperServer(Options options, QObject* parent = nullptr);
    ~ManagedWhisperServer() override;

    // Starts `program` with `model`, or restarts it when either differs from the running one.
    void start(const QString& program, const QString& model);
    // Ends the server (waits a moment for it to go).
    void stop();

    State state() const { return state_; }
    // Why it failed, in words for the user; empty unless failed.
    QString reason() const { return reason_; }
    // Where it answers; empty unless ready.
    QUrl url() const { return state_ == State::ready ? url_ : QUrl(); }
    qint64 processId() const;
    // How many times it was started since start().
    int launches() const { return launches_; }
    const BoundedLog& log() const { return log_; }

signals:
    void stateChanged();

private:
    void launch();
    void checkHealth();
    void onExited(int code, QProcess::ExitStatus status);
    void retryLater(const QString& reason);
    void setState(State state, const QString& reason = {});
    void endProcess();

    Options options_;
    QString program_;
    QString model_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    QUrl url_;
    State state_ = State::stopped;
    QString reason_;
    int launches_ = 0;
    int failuresInRow_ = 0;
    QTimer healthTimer_;
    QTimer retryTimer_;
    QElapsedTimer sinceLaunch_;
    QElapsedTimer sinceReady_;
    QNetworkAccessManager network_;
    bool probing_ = false;
    BoundedLog log_;
};

} // namespace Parlo
