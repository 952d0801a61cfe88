#include "LanguagePackInstaller.h"

#include "LanguagePack.h"
#include "PackArchive.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>

namespace Parlo {

namespace {

using ParloCore::ServiceError;

bool isPlainName(const QString& language) {
    return !language.isEmpty() && !language.contains(u'/') && !language.startsWith(u'.');
}

// Puts `folder` at `target` in one step; a pack already there ends up at `folder`.
void moveIntoPlace(const QString& folder, const QString& target) {
    const QByteArray from = QFile::encodeName(folder);
    const QByteArray to = QFile::encodeName(target);
    int result =
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && errno == EEXIST)
        result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE);
    if (result != 0)
        throw ServiceError(QStringLiteral("Couldn't install the language pack: ") +
                           QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

LanguagePackInstaller::LanguagePackInstaller(QString root, bool allowLoopbackHttp)
    : root_(std::move(root))
    , allowLoopbackHttp_(allowLoopbackHttp) {}

bool LanguagePackInstaller::isAllowed(const QUrl& address) const {
    if (!address.isValid() || address.host().isEmpty())
        return false;
    if (address.scheme() == u"https")
        return true;
    const bool loopback =
        address.host() == u"localhost" || QHostAddress(address.host()).isLoopback();
    return allowLoopbackHttp_ && address.scheme() == u"http" && loopback;
}

QCoro::Task<> LanguagePackInstaller::install(LanguageCatalog::Entry entry, Progress onProgress) {
    if (!isPlainName(entry.language))
        throw ServiceError(QStringLiteral("\"") + entry.language +
                           QStringLiteral("\" is not a language."));
    if (entry.archive.isEmpty())
        throw ServiceError(QStringLiteral("The ") + entry.language +
                           QStringLiteral(" language comes with the system and can't be "
                                          "downloaded."));
    if (!isAllowed(entry.archive))
        throw ServiceError(QStringLiteral("The address of the language pack is not secure: ") +
                           entry.archive.toDisplayString());
    if (!QDir().mkpath(root_))
        throw ServiceError(QStringLiteral("Couldn't create the folder ") + root_ + u'.');
    // Hidden, so that nothing lists it as a language while it is being filled.
    QTemporaryDir work(root_ + QStringLiteral("/.download-") + entry.language +
                       QStringLiteral("-XXXXXX"));
    if (!work.isValid())
        throw ServiceError(QStringLiteral("Couldn't create a folder in ") + root_ + u'.');

    const QString archive = work.filePath(QStringLiteral("pack.tar.gz"));
    co_await download(entry.archive, archive, entry, onProgress);
    const QString unpacked = work.filePath(QStringLiteral("unpacked"));
    QDir().mkdir(unpacked);
    const QString folder = co_await PackArchive(archive).unpackInto(unpacked);
    const auto pack = LanguagePack::read(folder);
    if (!pack || pack->language != entry.language)
        throw ServiceError(QStringLiteral("The ") + entry.language +
                           QStringLiteral(" language pack is incomplete."));
    moveIntoPlace(folder, root_ + u'/' + entry.language);
    if (onProgress)
        onProgress(1.0);
}

QCoro::Task<> LanguagePackInstaller::download(QUrl address, QString path,
                                              LanguageCatalog::Entry entry, Progress onProgress) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ServiceError(QStringLiteral("Couldn't save the language pack: ") +
                           file.errorString());
    QNetworkRequest request(address);
    request.setTransferTimeout(30'000);
    const std::unique_ptr<QNetworkReply> reply(network_.get(request));
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    qint64 received = 0;
    QString failure;
    const auto take = [&] {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (entry.size && received > *entry.size) {
            failure = QStringLiteral("The language pack is larger than expected.");
            reply->abort();
            return;
        }
        sha256.addData(chunk);
        if (file.write(chunk) != chunk.size()) {
            failure = QStringLiteral("Couldn't save the language pack: ") + file.errorString();
            reply->abort();
            return;
        }
        const qint64 total =
            entry.size.value_or(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        if (onProgress && total > 0)
            onProgress(std::min(0.99, static_cast<double>(received) / static_cast<double>(total)));
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), take);
    co_await qCoro(reply.get()).waitForFinished();
    if (failure.isEmpty() && reply->bytesAvailable() > 0)
        take();
    if (!failure.isEmpty())
        throw ServiceError(failure);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (status != 0 && status != 200)
        throw ServiceError(QStringLiteral("The server answered with HTTP status ") +
                           QString::number(status) + u'.');
    if (reply->error() == QNetworkReply::RemoteHostClosedError ||
        (announced.isValid() && announced.toLongLong() != received))
        throw ServiceError(QStringLiteral("The download was interrupted."));
    if (reply->error() != QNetworkReply::NoError)
        throw ServiceError(reply->errorString());
    if (entry.size && *entry.size != received)
        throw ServiceError(QStringLiteral("The language pack has the wrong size."));
    if (!entry.sha256.isEmpty() && sha256.result().toHex() != entry.sha256.toLower())
        throw ServiceError(QStringLiteral("The language pack is damaged (its checksum is wrong)."));
    if (!file.flush())
        throw ServiceError(QStringLiteral("Couldn't save the language pack: ") +
                           file.errorString());
}

} // namespace Parlo
