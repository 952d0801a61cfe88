/*
 * Decides whether Parlo runs its own whisper server and tells the client where to send requests.
 * Changes of the settings, of the server's state and of a download all end in `refresh`, which
 * works out the status afresh instead of adjusting the old one. `setStatus` then emits `changed`
 * if the outcome differs. The flag `downloading_` makes `refresh` leave the server alone while a
 * model is being fetched.
 */
#include "ManagedWhisper.h"

#include "ParloCore/dictation/ServiceError.h"
#include "RecognitionSettings.h"
#include "WhisperClient.h"
#include "WhisperServerProgram.h"

#include <QCoreApplication>

namespace Parlo {

namespace {

QString text(const char* source) {
    return QCoreApplication::translate("ManagedWhisper", source);
}

} // namespace

ManagedWhisper::ManagedWhisper(RecognitionSettings& settings, WhisperClient& client,
                               QObject* parent)
    : ManagedWhisper(
          settings, client,
          {std::make_unique<WhisperModelInstaller>(), std::make_unique<ManagedWhisperServer>()},
          parent) {}

ManagedWhisper::ManagedWhisper(RecognitionSettings& settings, WhisperClient& client, Parts parts,
                               QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , client_(client)
    , parts_(std::move(parts)) {
    for (auto signal : {&RecognitionSettings::accurateChanged, &RecognitionSettings::managedChanged,
                        &RecognitionSettings::serverProgramChanged,
                        &RecognitionSettings::modelChanged, &RecognitionSettings::serverUrlChanged})
        connect(&settings_, signal, this, &ManagedWhisper::refresh);
    connect(parts_.server.get(), &ManagedWhisperServer::stateChanged, this,
            &ManagedWhisper::refresh);
    // Brings status and client in line with the stored settings, which may already start the
    // server.
    refresh();
}

ManagedWhisper::~ManagedWhisper() {
    parts_.models->cancel();
}

bool ManagedWhisper::modelInstalled() const {
    const auto model = WhisperModelCatalog::find(settings_.model());
    return model && parts_.models->isInstalled(*model);
}

// A server the user runs is taken as usable without a test; a managed one has to be ready.
bool ManagedWhisper::usable() const {
    return !settings_.managed() || status_ == Status::ready;
}

void ManagedWhisper::refresh() {
    program_ = WhisperServerProgram::find(settings_.serverProgram()).value_or(QString());
    if (!settings_.accurate() || !settings_.managed()) {
        parts_.server->stop();
        // Without a managed server the client goes back to the address in the settings.
        client_.setBaseUrl(settings_.serverUrl());
        setStatus(Status::off);
        return;
    }
    // `runDownload` calls `refresh` again when it ends, so changes of the settings made meanwhile
    // are not lost.
    if (downloading_) {
        setStatus(Status::downloading);
        return;
    }
    const auto model = WhisperModelCatalog::find(settings_.model());
    if (program_.isEmpty() || !model || !parts_.models->isInstalled(*model)) {
        parts_.server->stop();
        const QString missing =
            program_.isEmpty() ? (settings_.serverProgram().isEmpty()
                                      ? text("whisper.cpp's server program isn't installed.")
                                      : text("%1 is not a program.").arg(settings_.serverProgram()))
                               : text("The %1 model isn't downloaded.").arg(settings_.model());
        // The error of the last download takes precedence over the general text, so its cause
        // stays visible until another download starts or the model is removed.
        setStatus(Status::notInstalled, downloadError_.isEmpty() ? missing : downloadError_);
        return;
    }
    ManagedWhisperServer& server = *parts_.server;
    // Runs on each refresh that gets here, also on those the server's own state changes set off,
    // so `start` has to cope with being called again with the same program and model.
    server.start(program_, parts_.models->pathOf(*model));
    switch (server.state()) {
    case ManagedWhisperServer::State::ready:
        // The client gets the address once the server is ready; until then `usable` returns false.
        client_.setBaseUrl(server.url());
        setStatus(Status::ready);
        break;
    case ManagedWhisperServer::State::failed:
        setStatus(Status::failed, server.reason());
        break;
    case ManagedWhisperServer::State::starting:
    case ManagedWhisperServer::State::stopped:
        setStatus(Status::starting);
        break;
    }
}

void ManagedWhisper::download() {
    if (downloading_)
        return;
    // A QCoro task starts at once and goes on after the returned object is dropped, so
    // `downloading_` is normally set by the time this returns.
    runDownload();
}

QCoro::Task<> ManagedWhisper::runDownload() {
    const auto model = WhisperModelCatalog::find(settings_.model());
    if (!model)
        co_return;
    downloading_ = true;
    progress_ = 0;
    downloadError_.clear();
    setStatus(Status::downloading);
    QString failure;
    try {
        co_await parts_.models->install(*model, [this](double fraction) {
            // The status stays the same during a download, so `setStatus` would emit nothing;
            // progress has to be announced here.
            progress_ = fraction;
            emit changed();
        });
    } catch (const ParloCore::ServiceError& error) {
        failure = text("Download failed: ") + error.description();
    }
    // Cleared before `refresh`, which would otherwise report the download as still running.
    // `refresh` looks up the model again, so the status is that of the current choice even if it
    // changed meanwhile.
    downloading_ = false;
    downloadError_ = failure;
    refresh();
}

void ManagedWhisper::cancelDownload() {
    parts_.models->cancel();
}

void ManagedWhisper::removeModel() {
    if (const auto model = WhisperModelCatalog::find(settings_.model())) {
        // The server is stopped first, since it may be running with the file that is about to be
        // removed.
        parts_.server->stop();
        parts_.models->remove(*model);
    }
    downloadError_.clear();
    refresh();
}

void ManagedWhisper::setStatus(Status status, const QString& reason) {
    // Repeated refreshes with the same outcome stay silent; a new reason under the same status is
    // still announced.
    if (status == status_ && reason == reason_)
        return;
    status_ = status;
    reason_ = reason;
    emit changed();
}

} // namespace Parlo
