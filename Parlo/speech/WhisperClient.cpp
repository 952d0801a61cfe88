/*
 * Sends recorded audio to a local Whisper server over HTTP and keeps a cached view of whether that
 * server answers. transcribe() picks the path and judges the answer, while post() makes one
 * request and turns its failures into ServiceError. Probes run beside them: startProbe() publishes
 * the probe in probing_, and runProbe() stores the result through setStatus(), which post() also
 * uses when no HTTP answer comes. The model a probe finds is the one post() names in its form.
 */
#include "WhisperClient.h"

#include "Parlo/rewrite/LoopbackAddress.h"
#include "Parlo/rewrite/ReplyLimit.h"
#include "Parlo/rewrite/ReplyPtr.h"
#include "Parlo/rewrite/ReplyWait.h"
#include "ParloCore/dictation/ServiceError.h"
#include "WhisperProtocol.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <memory>
#include <stdexcept>

namespace Parlo {

using ParloCore::Deferred;
using ParloCore::ServiceError;

namespace {

QString failure(const char* text) {
    return QCoreApplication::translate("WhisperClient", text);
}

} // namespace

WhisperClient::WhisperClient(QUrl baseUrl, QObject* parent)
    : WhisperClient(std::move(baseUrl), Options(), parent) {}

WhisperClient::WhisperClient(QUrl baseUrl, Options options, QObject* parent)
    : QObject(parent)
    , options_(options) {
    // Audio goes to the loopback address given and nowhere else.
    manager_.setProxy(QNetworkProxy::NoProxy);
    // A redirect isn't followed: its 3xx status comes back to transcribe(), which fails on it.
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    setBaseUrl(std::move(baseUrl));
}

WhisperClient::~WhisperClient() {
    // Set before the aborts, so that a coroutine they resume sees it and leaves the status alone.
    stopping_ = true;
    const auto replies = manager_.findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies)
        reply->abort();
}

void WhisperClient::setBaseUrl(QUrl baseUrl) {
    if (!LoopbackAddress::isLoopbackHttp(baseUrl))
        throw std::invalid_argument("the Whisper server must be on a loopback address");
    // The timer is invalid until the first call gets past here, so the constructor's call goes on
    // to probe.
    if (baseUrl == baseUrl_ && sinceProbe_.isValid())
        return;
    baseUrl_ = std::move(baseUrl);
    // What was learnt about the old server's paths needn't hold for this one.
    endpoint_ = Endpoint::openAi;
    setStatus(false, {});
    sinceProbe_.start();
    startProbe();
}

QCoro::Task<QString> WhisperClient::transcribe(QByteArray wav, QString language,
                                               QStringList terms) {
    int status = 0;
    QByteArray body;
    if (endpoint_ == Endpoint::openAi) {
        body = co_await post(WhisperProtocol::transcriptionsPath, wav, language, terms, &status);
        // whisper.cpp's server has only its own path.
        if (status == 404 || status == 405) {
            // Remembered until the address changes, so later segments skip the request that fails.
            endpoint_ = Endpoint::whisperCpp;
            body = co_await post(WhisperProtocol::inferencePath, wav, language, terms, &status);
        }
    } else {
        body = co_await post(WhisperProtocol::inferencePath, wav, language, terms, &status);
    }
    if (status != 200)
        throw ServiceError(failure("The Whisper server answered with status %1.").arg(status));
    const auto text = WhisperProtocol::transcriptionText(body);
    if (!text)
        throw ServiceError(failure("The Whisper server's answer isn't a transcription."));
    co_return *text;
}

QCoro::Task<QByteArray> WhisperClient::post(const char* path, QByteArray wav, QString language,
                                            QStringList terms, int* status) {
    QUrl url = baseUrl_;
    url.setPath(QString::fromLatin1(path));
    QNetworkRequest request(url);
    const QString model =
        model_.isEmpty() ? QString::fromLatin1(WhisperProtocol::anyModel) : model_;
    QHttpMultiPart* form = WhisperProtocol::transcriptionForm(wav, model, language, terms);
    ReplyPtr reply(manager_.post(request, form));
    // The form must live as long as the reply reads from it; as the reply's child it is deleted
    // along with it.
    form->setParent(reply.get());
    limitReplySize(reply.get(), options_.maxReplyBytes);
    const bool finished = co_await waitForReply(reply.get(), options_.requestTimeout);
    // Tested before the rest, so that a reply aborted by the destructor is reported as quitting
    // and not as a server that isn't answering.
    if (stopping_)
        throw ServiceError(failure("Parlo is quitting."));
    if (!finished) {
        reply->abort();
        throw ServiceError(failure("The Whisper server took too long."));
    }
    if (exceededReplyLimit(*reply))
        throw ServiceError(failure("The Whisper server's answer is too large."));
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status code means that no HTTP answer came, so the cached status changes too; the timeout
    // above leaves it as it was.
    if (!code.isValid()) {
        setStatus(false, {});
        throw ServiceError(
            failure("The Whisper server isn't answering: %1").arg(reply->errorString()));
    }
    *status = code.toInt();
    co_return reply->readAll();
}

void WhisperClient::refreshIfOld() {
    if (!probing_ && !stopping_ && sinceProbe_.elapsed() > options_.refreshInterval.count())
        startProbe();
}

QCoro::Task<> WhisperClient::refresh() {
    Deferred<> probe = probing_ ? *probing_ : startProbe();
    co_await probe;
}

Deferred<> WhisperClient::startProbe() {
    Deferred<> done;
    // Set before runProbe(), which starts running at once and may reset probing_ before it
    // returns.
    probing_ = done;
    runProbe(done);
    return done;
}

// Any HTTP answer means a server listens; the OpenAI-compatible ones also name their model.
QCoro::Task<> WhisperClient::runProbe(Deferred<> done) {
    const QUrl server = baseUrl_;
    QUrl url = server;
    url.setPath(QString::fromLatin1(WhisperProtocol::modelsPath));
    ReplyPtr reply(manager_.get(QNetworkRequest(url)));
    limitReplySize(reply.get(), options_.maxReplyBytes);
    const bool finished = co_await waitForReply(reply.get(), options_.probeTimeout);
    if (!finished)
        reply->abort();
    // If the address changed during the wait, this result is about the old server and probing_
    // belongs to the newer probe, so both are left alone.
    if (!stopping_ && server == baseUrl_) {
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (finished && code.isValid() && !exceededReplyLimit(*reply))
            setStatus(true, code.toInt() == 200 ? WhisperProtocol::firstModel(reply->readAll())
                                                : QString());
        else
            setStatus(false, {});
        sinceProbe_.restart();
        probing_.reset();
    }
    // Resolved for an outdated probe too, or whoever awaits it would never go on.
    done.resolve();
}

void WhisperClient::setStatus(bool answers, const QString& model) {
    if (answers == answers_ && model == model_)
        return;
    // Both are stored before the signal, so that a slot reading answers() and model() gets the new
    // pair.
    answers_ = answers;
    model_ = model;
    emit statusChanged();
}

} // namespace Parlo
