#include "ModelRuntimeAddress.h"

#include "LocalModelOptions.h"

#include <QHostAddress>

namespace Parlo::ModelRuntimeAddress {
namespace {

QUrl defaultAddress() {
    return LocalModelOptions().baseUrl;
}

} // namespace

QUrl fromHostSetting(const QString& setting) {
    const QString trimmed = setting.trimmed();
    if (trimmed.isEmpty())
        return defaultAddress();
    QUrl url(trimmed.contains(QStringLiteral("://")) ? trimmed
                                                     : QStringLiteral("http://") + trimmed);
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QStringLiteral("/")))
        return defaultAddress();
    QString host = url.host();
    if (host.isEmpty() || host == QStringLiteral("0.0.0.0") || host == QStringLiteral("localhost"))
        host = QString::fromLatin1(LocalModelOptions::defaultHost);
    else if (host == QStringLiteral("::"))
        host = QStringLiteral("::1");
    if (!QHostAddress(host).isLoopback())
        return defaultAddress();
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    address.setHost(host);
    address.setPort(url.port(LocalModelOptions::defaultPort));
    return address;
}

QUrl fromEnvironment() {
    return fromHostSetting(qEnvironmentVariable("OLLAMA_HOST"));
}

} // namespace Parlo::ModelRuntimeAddress
