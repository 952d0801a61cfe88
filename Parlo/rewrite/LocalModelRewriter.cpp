/*
 * Sends rewrites to the local runtime, tracks whether it can serve them and downloads a model on
 * request. Probes list the installed models, and applyProbe() turns the answer into reason_ and
 * model_, of which exactly one is set at any time; rewriteText() and availability() read that
 * pair. A probe or a pull in flight is held in probing_ or pulling_ so that later callers join it.
 * Coroutines check stopping_ after waiting, because the destructor sets it before it aborts their
 * replies.
 */
#include "LocalModelRewriter.h"

#include "LocalModelFailures.h"
#include "LoopbackAddress.h"
#include "OllamaProtocol.h"
#include "PreferredModels.h"
#include "PullProgress.h"
#include "ReplyLimit.h"
#include "ReplyPtr.h"
#include "ReplyWait.h"
#include "RewriteInstructions.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <memory>
#include <stdexcept>

namespace Parlo {

using ParloCore::Deferred;
using ParloCore::RewriteAvailability;

namespace {

// Absent when no HTTP answer began, such as on a refused connection. A status that has arrived
// says nothing about whether the body is complete.
std::optional<int> httpStatus(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional(status.toInt()) : std::nullopt;
}

QString readChatAnswer(QNetworkReply& reply, const QString& model) {
    // The size comes first, so an oversized reply is reported as such whatever its status or body
    // would suggest.
    if (exceededReplyLimit(reply))
        throw LocalModelFailures::answerTooLarge();
    const auto status = httpStatus(reply);
    if (!status)
        throw LocalModelFailures::fromNetworkError(reply);
    const QByteArray body = reply.readAll();
    if (*status != 200)
        throw LocalModelFailures::fromHttpAnswer(*status, body, model);
    // A 200 answer can still carry an error text; looking for it before the answer keeps the
    // runtime's own message instead of a general "could not be read".
    const QString error = OllamaProtocol::errorMessage(body);
    if (!error.isEmpty())
        throw LocalModelFailures::runtimeError(error);
    const auto answer = OllamaProtocol::chatAnswer(body);
    if (!answer)
        throw LocalModelFailures::malformedAnswer();
    return *answer;
}

} // namespace

LocalModelRewriter::LocalModelRewriter(StyleInstructionResolver resolveStyleInstruction,
                                       LocalModelOptions options, QObject* parent)
    : QObject(parent)
    , resolveStyleInstruction_(std::move(resolveStyleInstruction))
    , options_(std::move(options)) {
    if (!LoopbackAddress::isLoopbackHttp(options_.baseUrl))
        throw std::invalid_argument("the local model runtime must be on a loopback address");
    // Requests go to the loopback address given and nowhere else.
    manager_.setProxy(QNetworkProxy::NoProxy);
    // With redirects left unfollowed, a 3xx answer comes back as it is and fails the checks for
    // status 200.
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    // Until the first probe answers, the runtime counts as not answering.
    reason_ = options_.isRuntimeInstalled() ? UnavailableReason::appleIntelligenceNotEnabled
                                            : UnavailableReason::deviceNotEligible;
    // A tick during a running probe does nothing, so slow probes don't pile up.
    connect(&watchTimer_, &QTimer::timeout, this, &LocalModelRewriter::refreshInBackground);
    sinceProbe_.start();
    startProbe();
}

// The flag must be set before the aborts: abort() finishes a reply, and a coroutine that resumes
// from it has to see that it may no longer change state or start requests.
LocalModelRewriter::~LocalModelRewriter() {
    stopping_ = true;
    watchTimer_.stop();
    const auto replies = manager_.findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies)
        reply->abort();
}

QString LocalModelRewriter::reasonText(UnavailableReason reason) {
    switch (reason) {
    case UnavailableReason::deviceNotEligible:
        return QCoreApplication::translate("LocalModelRewriter",
                                           "No local language model is installed");
    case UnavailableReason::appleIntelligenceNotEnabled:
        return QCoreApplication::translate("LocalModelRewriter", "The local language model is off");
    case UnavailableReason::modelNotReady:
        return QCoreApplication::translate("LocalModelRewriter",
                                           "The language model is still downloading");
    case UnavailableReason::other:
        break;
    }
    return QCoreApplication::translate("LocalModelRewriter", "Rewrite is unavailable");
}

// Answers at once from the cached state, even when that is old; the new result arrives later
// through availabilityChanged(). With the default interval, an answer 2,999 ms old starts no probe
// and one 3,000 ms old does.
RewriteAvailability LocalModelRewriter::availability() {
    if (sinceProbe_.elapsed() >= options_.refreshInterval.count())
        refreshInBackground();
    return currentAvailability();
}

RewriteAvailability LocalModelRewriter::currentAvailability() const {
    return reason_ ? RewriteAvailability::unavailable(reasonText(*reason_))
                   : RewriteAvailability::yes();
}

// Passing both values together keeps the pair consistent: a reason goes with an empty model, no
// reason with a model name. The signal is also sent when only the model changes while rewriting
// stays available.
void LocalModelRewriter::setState(std::optional<UnavailableReason> reason, const QString& model) {
    if (reason == reason_ && model == model_)
        return;
    reason_ = reason;
    model_ = model;
    emit availabilityChanged();
}

QNetworkRequest LocalModelRewriter::jsonRequest(const char* path) const {
    // Only the path is replaced, so requests keep the scheme, host and port checked in the
    // constructor.
    QUrl url = options_.baseUrl;
    url.setPath(QString::fromLatin1(path));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

// The parameters are taken by value because the coroutine outlives the call expression, and
// references could dangle after the first suspension.
QCoro::Task<QString> LocalModelRewriter::rewriteText(QString text, QString styleKey,
                                                     QStringList terms) {
    const QString styleInstruction =
        resolveStyleInstruction_ ? resolveStyleInstruction_(styleKey) : QString();
    const QString instructions = RewriteInstructions::build(styleInstruction, terms);
    // An empty model may only mean that the first probe is still running or that the runtime has
    // just been started, so one probe is awaited before giving up.
    if (model_.isEmpty()) {
        co_await refresh();
        if (stopping_)
            throw LocalModelFailures::stopped();
        if (model_.isEmpty())
            throw ParloCore::ServiceError(currentAvailability().reason);
    }
    // Copied because a probe may change model_ during the wait, while an error has to name the
    // model that was asked for.
    const QString model = model_;
    ReplyPtr reply(manager_.post(jsonRequest(OllamaProtocol::chatPath),
                                 OllamaProtocol::chatRequest(model, instructions, text)));
    limitReplySize(reply.get(), options_.maxReplyBytes);
    const bool finished = co_await waitForReply(reply.get(), options_.rewriteTimeout);
    // Thrown outside the try block, so that stopping doesn't set off another probe.
    if (stopping_)
        throw LocalModelFailures::stopped();
    try {
        if (!finished) {
            reply->abort();
            throw LocalModelFailures::tooSlow();
        }
        co_return readChatAnswer(*reply, model);
    } catch (const ParloCore::ServiceError&) {
        // The failure may mean that the runtime has stopped or the model was removed, so the
        // cached state is checked again. The rewrite itself is not repeated.
        refreshInBackground();
        throw;
    }
}

QCoro::Task<> LocalModelRewriter::refresh() {
    Deferred<> probe = probing_ ? *probing_ : startProbe();
    co_await probe;
}

void LocalModelRewriter::refreshInBackground() {
    if (!probing_ && !stopping_)
        startProbe();
}

void LocalModelRewriter::beginWatching() {
    // Watchers are counted: with two registered, the first endWatching() goes from 2 to 1 and
    // leaves the timer running, the second stops it.
    if (watchers_++ > 0)
        return;
    watchTimer_.start(options_.refreshInterval);
    refreshInBackground();
}

void LocalModelRewriter::endWatching() {
    // A surplus call leaves the count at 0; a negative count would keep a later beginWatching()
    // from working properly.
    if (watchers_ > 0 && --watchers_ == 0)
        watchTimer_.stop();
}

Deferred<> LocalModelRewriter::startProbe() {
    Deferred<> done;
    // Stored before runProbe() starts, because that coroutine clears probing_ at its end; storing
    // it afterwards could leave a finished probe looking as if it were in flight.
    probing_ = done;
    runProbe(done);
    return done;
}

QCoro::Task<> LocalModelRewriter::runProbe(Deferred<> done) {
    ReplyPtr reply(manager_.get(jsonRequest(OllamaProtocol::tagsPath)));
    limitReplySize(reply.get(), options_.maxReplyBytes);
    const bool finished = co_await waitForReply(reply.get(), options_.probeTimeout);
    if (!finished)
        reply->abort();
    if (!stopping_) {
        applyProbe(*reply);
        // The age counts from the end of the probe, so the time spent waiting for the runtime
        // doesn't make the answer older.
        sinceProbe_.restart();
    }
    // Cleared before resolving, so a caller that resumes and asks again gets a new probe.
    // Resolving also happens while stopping, or those waiting would never resume.
    probing_.reset();
    done.resolve();
}

void LocalModelRewriter::applyProbe(QNetworkReply& reply) {
    const auto status = httpStatus(reply);
    if (exceededReplyLimit(reply)) {
        setState(UnavailableReason::other, {});
        return;
    }
    // The installation is looked up again at each such probe, so installing or removing the
    // runtime while the program runs changes the reason.
    if (!status) {
        setState(options_.isRuntimeInstalled() ? UnavailableReason::appleIntelligenceNotEnabled
                                               : UnavailableReason::deviceNotEligible,
                 {});
        return;
    }
    const auto installed =
        *status == 200 ? OllamaProtocol::installedModels(reply.readAll()) : std::nullopt;
    // An answer that is no model list differs from an empty list: the first gives `other`, the
    // second leads to modelNotReady below.
    if (!installed) {
        setState(UnavailableReason::other, {});
        return;
    }
    const QString model = PreferredModels::firstInstalled(*installed);
    if (model.isEmpty())
        setState(UnavailableReason::modelNotReady, {});
    else
        setState(std::nullopt, model);
}

QCoro::Task<> LocalModelRewriter::pullModel() {
    Deferred<> pull = pulling_ ? *pulling_ : startPull();
    co_await pull;
}

Deferred<> LocalModelRewriter::startPull() {
    Deferred<> done;
    // Set before the signal, so that slots asking isPulling() get true.
    pulling_ = done;
    emit pullingChanged();
    runPull(done);
    return done;
}

QCoro::Task<> LocalModelRewriter::runPull(Deferred<> done) {
    std::exception_ptr failure;
    try {
        co_await pull(PreferredModels::names().constFirst());
    } catch (...) {
        // Kept for later because C++ allows no co_await inside a catch handler, and the refresh
        // must follow a failed pull too.
        failure = std::current_exception();
    }
    if (!stopping_)
        co_await refresh();
    // Cleared only after the refresh, so isPulling() stays true until availability is updated, and
    // before the signal, so slots then read false. stopping_ is tested again because the refresh
    // may have suspended.
    pulling_.reset();
    if (!stopping_)
        emit pullingChanged();
    if (failure)
        done.reject(failure);
    else
        done.resolve();
}

QCoro::Task<> LocalModelRewriter::pull(QString model) {
    QNetworkRequest request = jsonRequest(OllamaProtocol::pullPath);
    // Limits the silence between data, not the whole download: with 60,000 ms a pull may run for
    // hours as long as something keeps arriving. That is why the wait below has no timeout.
    request.setTransferTimeout(int(options_.pullStallTimeout.count()));
    ReplyPtr reply(manager_.post(request, OllamaProtocol::pullRequest(model)));

    PullProgress progress;
    // Lies outside the range of 0 to 1, so the first line is published even when its fraction is
    // 0. Later lines with an unchanged fraction send no signal.
    double published = -1.0;
    std::exception_ptr lineFailure;
    // Runs inside a slot, and exceptions must not pass through Qt's signal delivery. The failure
    // is therefore stored, stops further reading, and is rethrown once the reply has ended.
    const auto readLine = [&](const QByteArray& line) {
        try {
            progress.read(line);
        } catch (...) {
            lineFailure = std::current_exception();
        }
        if (progress.fraction() != published) {
            published = progress.fraction();
            emit pullProgress(published);
        }
    };
    // Only a successful answer is a stream of progress lines; an error body is read whole.
    const auto readLines = [&] {
        while (!lineFailure && httpStatus(*reply) == 200 && reply->canReadLine())
            readLine(reply->readLine());
    };
    const auto connection = connect(reply.get(), &QNetworkReply::readyRead, this, readLines);
    limitReplySize(reply.get(), options_.maxReplyBytes);
    co_await waitForReply(reply.get());
    // The lambdas refer to locals of this coroutine, so the reply must not call them once those go
    // away.
    disconnect(connection);
    if (stopping_)
        throw LocalModelFailures::stopped();
    if (exceededReplyLimit(*reply))
        throw LocalModelFailures::answerTooLarge();

    const auto status = httpStatus(*reply);
    if (!status)
        throw LocalModelFailures::fromNetworkError(*reply);
    if (*status != 200)
        throw LocalModelFailures::fromHttpAnswer(*status, reply->readAll(), model);
    // Takes lines that were still buffered when the reply finished.
    readLines();
    // A last line without a line break is not offered by canReadLine(), yet it may be the one that
    // reports success. Mere white space is skipped.
    if (const QByteArray rest = reply->readAll(); !lineFailure && !rest.trimmed().isEmpty())
        readLine(rest);
    if (lineFailure)
        std::rethrow_exception(lineFailure);
    // A connection that breaks after status 200 passes the status checks above; only the progress
    // lines tell whether the download was completed.
    if (!progress.succeeded())
        throw LocalModelFailures::incompleteDownload();
}

} // namespace Parlo
