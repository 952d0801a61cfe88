#pragma once

#include "StandInWhisperServer.h"

#include <QThread>
#include <memory>

namespace ParloTesting {

// A StandInWhisperServer that lives on a thread of its own, so that its answers leave on time
// while the test's thread is busy (waiting for a process, reading the accessibility tree).
// Every method may be called from the thread that made this object.
class BackgroundWhisperServer {
public:
    explicit BackgroundWhisperServer(
        StandInWhisperServer::Flavour flavour = StandInWhisperServer::Flavour::openAi);
    ~BackgroundWhisperServer();
    BackgroundWhisperServer(const BackgroundWhisperServer&) = delete;
    BackgroundWhisperServer& operator=(const BackgroundWhisperServer&) = delete;

    QUrl baseUrl() const { return baseUrl_; }
    void answerInOrder(std::vector<StandInWhisperServer::Answer> answers);
    void setFallbackAnswer(StandInWhisperServer::Answer answer);
    // A copy of the uploads so far.
    std::vector<StandInWhisperServer::Upload> uploads() const;

private:
    // Runs `work` with the server on its thread and waits for it.
    template <typename Work> void onServerThread(Work work) const;

    QThread thread_;
    std::unique_ptr<QObject> context_; // lives on `thread_`
    std::unique_ptr<StandInWhisperServer> server_;
    QUrl baseUrl_;
};

} // namespace ParloTesting
