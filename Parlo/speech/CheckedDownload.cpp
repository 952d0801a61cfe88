/*
 * Streams one HTTP reply into a PackFileWriter, counting and hashing the bytes as they arrive. The
 * handlers in `fetch` share the coroutine's locals: the first one that meets a problem stores it
 * in `failure` and aborts the reply, and `fetch` rethrows it once the wait is over. Bytes reach
 * the file before the checksum is known, so a caller may use the file only after `fetch` has
 * returned without throwing. `cancel` goes through the same path by way of `cancelFetch_`, which
 * is set while a transfer runs.
 */
#include "CheckedDownload.h"

#include "PackFileWriter.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkReply>
#include <memory>

namespace Parlo {

using ParloCore::ServiceError;

bool CheckedDownload::Hosts::allow(const QUrl& address) const {
    const QString host = address.host();
    if (!address.isValid() || host.isEmpty() || !address.userInfo().isEmpty())
        return false;
    const bool listed = exact.contains(host) ||
                        std::any_of(domains.begin(), domains.end(), [&](const QString& domain) {
                            // The added dot makes the match end at a label: with "hf.co" listed,
                            // "cdn.hf.co" passes, but "myhf.co" does not, nor does "hf.co" itself
                            // unless it is in `exact`.
                            return host.endsWith(u'.' + domain);
                        });
    if (!listed)
        return false;
    if (address.scheme() == u"https")
        return true;
    // A host name that is no IP literal gives a null QHostAddress, which is not loopback, so
    // "localhost" needs its own test. Even a loopback host must be listed to get this far.
    const bool loopback = host == u"localhost" || QHostAddress(host).isLoopback();
    return loopbackHttp && address.scheme() == u"http" && loopback;
}

QString CheckedDownload::Hosts::describe() const {
    QStringList names = exact;
    for (const QString& domain : domains)
        names << QStringLiteral("*.") + domain;
    return names.join(QStringLiteral(", "));
}

CheckedDownload::CheckedDownload(QNetworkAccessManager& network, Hosts hosts)
    : network_(network)
    , hosts_(std::move(hosts)) {}

QString CheckedDownload::cancelledText() {
    return QCoreApplication::translate("CheckedDownload", "The download was cancelled.");
}

void CheckedDownload::cancel() {
    if (cancelFetch_)
        cancelFetch_();
}

QCoro::Task<> CheckedDownload::fetch(QUrl address, qint64 bytes, QByteArray sha256Hex,
                                     PackFileWriter* file, std::function<void(qint64)> onBytes) {
    QNetworkRequest request(address);
    // Limits the time without any data, not the whole transfer, so a large file on a slow line
    // still gets through.
    request.setTransferTimeout(30'000);
    // With this policy Qt holds each redirect until `redirectAllowed` is emitted, which lets the
    // handler below check the new host before anything is requested from it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    const std::unique_ptr<QNetworkReply> reply(network_.get(request));
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    qint64 received = 0;
    std::exception_ptr failure;
    // `failure` is set before the abort, because aborting can run the handlers again and they must
    // see that the transfer is over.
    const auto stop = [&](std::exception_ptr error) {
        failure = std::move(error);
        reply->abort();
    };
    cancelFetch_ = [&] {
        if (!failure)
            stop(std::make_exception_ptr(ServiceError(cancelledText())));
    };
    const auto take = [&] {
        if (failure)
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // Checked before writing, so the excess never reaches the file: with 1000 bytes expected
        // and 900 received, a chunk of 200 stops the fetch and the file keeps 900.
        if (received > bytes) {
            stop(std::make_exception_ptr(ServiceError(QCoreApplication::translate(
                "CheckedDownload", "The download is larger than expected."))));
            return;
        }
        sha256.addData(chunk);
        try {
            file->write(chunk.constData(), chunk.size());
        } catch (...) {
            // An exception must not travel through Qt's signal delivery, so it is kept for the
            // coroutine to rethrow.
            stop(std::current_exception());
            return;
        }
        onBytes(chunk.size());
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [&](const QUrl& to) {
        if (hosts_.allow(to)) {
            emit reply->redirectAllowed();
            return;
        }
        stop(std::make_exception_ptr(
            ServiceError(QCoreApplication::translate("CheckedDownload",
                                                     "The server sent Parlo elsewhere (%1); Parlo "
                                                     "downloads only from %2.")
                             .arg(to.host(), hosts_.describe()))));
    });
    co_await qCoro(reply.get()).waitForFinished();
    // The function refers to locals of this coroutine, so it must not outlive the transfer.
    cancelFetch_ = nullptr;
    if (!failure && reply->bytesAvailable() > 0)
        take();
    // Comes before the checks of the reply, whose own error after an abort would hide the real
    // cause.
    if (failure)
        std::rethrow_exception(failure);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // Status 0 means that no HTTP answer came; the network error below then describes it.
    if (status != 0 && status != 200)
        throw ServiceError(QCoreApplication::translate("CheckedDownload",
                                                       "The server answered with HTTP status %1.")
                               .arg(status));
    // Tested before the general error and the size, so that 600 bytes of an announced 1000 are
    // reported as an interruption.
    if (reply->error() == QNetworkReply::RemoteHostClosedError ||
        (announced.isValid() && announced.toLongLong() != received))
        throw ServiceError(
            QCoreApplication::translate("CheckedDownload", "The download was interrupted."));
    if (reply->error() != QNetworkReply::NoError)
        throw ServiceError(reply->errorString());
    if (received != bytes)
        throw ServiceError(
            QCoreApplication::translate("CheckedDownload", "The download has the wrong size."));
    // `toHex` gives lower-case digits, so the expected hash must be lower-case too.
    if (sha256.result().toHex() != sha256Hex)
        throw ServiceError(QCoreApplication::translate(
            "CheckedDownload", "The download is damaged (its checksum is wrong)."));
}

} // namespace Parlo
