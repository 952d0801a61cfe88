#include "BackgroundWhisperServer.h"

namespace ParloTesting {

template <typename Work> void BackgroundWhisperServer::onServerThread(Work work) const {
    QMetaObject::invokeMethod(context_.get(), work, Qt::BlockingQueuedConnection);
}

// The thread and the context must be ready before the server is built, so that the server is
// created on the thread that will run it.
BackgroundWhisperServer::BackgroundWhisperServer(StandInWhisperServer::Flavour flavour)
    : context_(std::make_unique<QObject>()) {
    thread_.start();
    context_->moveToThread(&thread_);
    onServerThread([this, flavour] {
        server_ = std::make_unique<StandInWhisperServer>(flavour);
        baseUrl_ = server_->baseUrl();
    });
}

// The server and then the context go while the thread's event loop still runs, because queued
// calls need that loop.
BackgroundWhisperServer::~BackgroundWhisperServer() {
    onServerThread([this] { server_.reset(); });
    QObject* context = context_.release();
    QMetaObject::invokeMethod(
        context, [context] { delete context; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void BackgroundWhisperServer::answerInOrder(std::vector<StandInWhisperServer::Answer> answers) {
    onServerThread([this, &answers] { server_->answerInOrder(std::move(answers)); });
}

void BackgroundWhisperServer::setFallbackAnswer(StandInWhisperServer::Answer answer) {
    onServerThread([this, &answer] { server_->setFallbackAnswer(std::move(answer)); });
}

std::vector<StandInWhisperServer::Upload> BackgroundWhisperServer::uploads() const {
    std::vector<StandInWhisperServer::Upload> copy;
    onServerThread([this, &copy] { copy = server_->uploads(); });
    return copy;
}

} // namespace ParloTesting
