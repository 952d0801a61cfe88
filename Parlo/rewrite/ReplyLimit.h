#pragma once

#include <QtGlobal>

class QNetworkReply;

namespace Parlo {

// Bounds what a reply may hold unread: once more than `maxBytes` wait in it, it is aborted
// and `exceededReplyLimit` tells so. Readers that consume the reply as it arrives (a stream
// of lines) keep it under the bound; a line longer than the bound still ends it.
void limitReplySize(QNetworkReply* reply, qint64 maxBytes);
bool exceededReplyLimit(const QNetworkReply& reply);

} // namespace Parlo
