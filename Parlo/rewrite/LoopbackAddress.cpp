/*
 * Reduces address text to plain http, a loopback IP and a port, and checks finished URLs against
 * the same limits. Host names are never looked up.
 */
#include "LoopbackAddress.h"

#include <QHostAddress>

namespace Parlo::LoopbackAddress {

std::optional<QUrl> parse(const QString& text, int defaultPort) {
    const QString trimmed = text.trimmed();
    QUrl url(trimmed.contains(QStringLiteral("://")) ? trimmed
                                                     : QStringLiteral("http://") + trimmed);
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QStringLiteral("/")) || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    QString host = url.host();
    if (host.isEmpty() || host == QStringLiteral("0.0.0.0") || host == QStringLiteral("localhost"))
        host = QStringLiteral("127.0.0.1");
    else if (host == QStringLiteral("::"))
        host = QStringLiteral("::1");
    const int port = url.port(defaultPort);
    if (!QHostAddress(host).isLoopback() || port < 1 || port > 65535)
        return std::nullopt;
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    address.setHost(host);
    address.setPort(port);
    return address;
}

bool isLoopbackHttp(const QUrl& url) {
    // Accepts only a literal IP: "localhost" gives a null address here, whereas parse() replaces
    // it beforehand.
    const QHostAddress host(url.host());
    return url.isValid() && url.scheme() == QStringLiteral("http") && url.userInfo().isEmpty() &&
           !host.isNull() && host.isLoopback() && url.port() > 0;
}

} // namespace Parlo::LoopbackAddress
