#include "ModelRuntimeAddress.h"

#include "LocalModelOptions.h"

#include <QHostAddress>
#include <optional>

namespace Parlo::ModelRuntimeAddress {
namespace {

QUrl defaultAddress() {
    return LocalModelOptions().baseUrl;
}

// The address the setting names, or nothing when it names none this program may use.
std::optional<QUrl> usableAddress(const QString& trimmed) {
    QUrl url(trimmed.contains(QStringLiteral("://")) ? trimmed
                                                     : QStringLiteral("http://") + trimmed);
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QStringLiteral("/")))
        return std::nullopt;
    QString host = url.host();
    if (host.isEmpty() || host == QStringLiteral("0.0.0.0") || host == QStringLiteral("localhost"))
        host = QString::fromLatin1(LocalModelOptions::defaultHost);
    else if (host == QStringLiteral("::"))
        host = QStringLiteral("::1");
    const int port = url.port(LocalModelOptions::defaultPort);
    if (!QHostAddress(host).isLoopback() || port < 1 || port > 65535)
        return std::nullopt;
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    address.setHost(host);
    address.setPort(port);
    return address;
}

} // namespace

QUrl fromHostSetting(const QString& setting) {
    const QString trimmed = setting.trimmed();
    if (trimmed.isEmpty())
        return defaultAddress();
    return usableAddress(trimmed).value_or(defaultAddress());
}

QUrl fromEnvironment() {
    const QString setting = qEnvironmentVariable("OLLAMA_HOST").trimmed();
    if (!setting.isEmpty() && !usableAddress(setting)) {
        qWarning("OLLAMA_HOST names no usable address on this computer; using %s instead",
                 qPrintable(defaultAddress().toString()));
    }
    return fromHostSetting(setting);
}

} // namespace Parlo::ModelRuntimeAddress
