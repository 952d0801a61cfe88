/*
 * Builds ServiceErrors with translated texts for what can go wrong with the local model runtime.
 * The two methods at the end choose among the plain ones: fromNetworkError() when no HTTP status
 * arrived, fromHttpAnswer() when one did. No state is kept, and the error is returned rather than
 * thrown, so callers write the throw themselves.
 */
#include "LocalModelFailures.h"

#include "OllamaProtocol.h"

#include <QCoreApplication>

namespace Parlo {

using ParloCore::ServiceError;

ServiceError LocalModelFailures::runtimeOff() {
    return ServiceError(
        QCoreApplication::translate("LocalModelFailures", "The local language model is off"));
}

ServiceError LocalModelFailures::unreachable(const QString& detail) {
    return ServiceError(QCoreApplication::translate("LocalModelFailures",
                                                    "Couldn't reach the local language model: %1")
                            .arg(detail));
}

ServiceError LocalModelFailures::tooSlow() {
    return ServiceError(QCoreApplication::translate(
        "LocalModelFailures", "The local language model took too long to answer"));
}

ServiceError LocalModelFailures::modelGone(const QString& model) {
    return ServiceError(QCoreApplication::translate("LocalModelFailures",
                                                    "The language model %1 is no longer installed")
                            .arg(model));
}

ServiceError LocalModelFailures::runtimeError(const QString& message) {
    return ServiceError(
        QCoreApplication::translate("LocalModelFailures", "The local language model failed: %1")
            .arg(message));
}

ServiceError LocalModelFailures::httpStatus(int status) {
    return ServiceError(
        QCoreApplication::translate("LocalModelFailures",
                                    "The local language model answered with HTTP status %1")
            .arg(status));
}

ServiceError LocalModelFailures::malformedAnswer() {
    return ServiceError(QCoreApplication::translate(
        "LocalModelFailures", "The local language model sent an answer that could not be read"));
}

ServiceError LocalModelFailures::answerTooLarge() {
    return ServiceError(QCoreApplication::translate(
        "LocalModelFailures", "The local language model sent an answer that was too large"));
}

ServiceError LocalModelFailures::incompleteDownload() {
    return ServiceError(QCoreApplication::translate(
        "LocalModelFailures", "The download of the language model ended unfinished"));
}

ServiceError LocalModelFailures::stopped() {
    return ServiceError(
        QCoreApplication::translate("LocalModelFailures", "The rewrite was stopped"));
}

// Expects a reply that has ended with an error. Codes without a case of their own fall to
// unreachable(), which carries Qt's description of the error.
ServiceError LocalModelFailures::fromNetworkError(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return runtimeOff();
    // Qt reports a transfer timeout, like an abort(), as OperationCanceledError, so both codes
    // read as a runtime that took too long.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return tooSlow();
    default:
        return unreachable(reply.errorString());
    }
}

ServiceError LocalModelFailures::fromHttpAnswer(int status, const QByteArray& body,
                                                const QString& model) {
    // The body decides first: without a readable error text even a 404 stays a bare status, since
    // it may come from something other than a missing model. For example, 404 with {"error":"x"}
    // gives modelGone(model), 404 with an empty body gives httpStatus(404), and 500 with
    // {"error":"x"} gives runtimeError("x").
    const QString message = OllamaProtocol::errorMessage(body);
    if (message.isEmpty())
        return httpStatus(status);
    if (status == 404)
        return modelGone(model);
    return runtimeError(message);
}

} // namespace Parlo
