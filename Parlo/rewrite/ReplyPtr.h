#pragma once

#include <QNetworkReply>
#include <memory>

namespace Parlo {

// Owns a reply and deletes it later, so a reply may go out of scope inside its own signal.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

} // namespace Parlo
