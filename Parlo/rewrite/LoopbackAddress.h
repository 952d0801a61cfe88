#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace Parlo::LoopbackAddress {

// The plain http address on this computer that `text` names ("127.0.0.1:8080",
// "http://localhost:8080/", "[::1]:8080"; "localhost" and "0.0.0.0" mean 127.0.0.1, "::"
// means ::1, a missing port is `defaultPort`), or nothing when it names a scheme other than
// http, a user, a path, or a host that is not a loopback address.
std::optional<QUrl> parse(const QString& text, int defaultPort);
// Whether `url` is plain http to a loopback address with a port.
bool isLoopbackHttp(const QUrl& url);

} // namespace Parlo::LoopbackAddress
