/*
 * Checks a reply's unread bytes each time more arrive and marks the reply before ending it.
 */
#include "ReplyLimit.h"

#include <QNetworkReply>

namespace Parlo {

namespace {
constexpr char exceededProperty[] = "parloReplyLimitExceeded";
} // namespace

void limitReplySize(QNetworkReply* reply, qint64 maxBytes) {
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes] {
        if (reply->bytesAvailable() <= maxBytes || reply->isFinished())
            return;
        // Set before abort(), which emits finished itself, so handlers of that signal already see
        // the mark.
        reply->setProperty(exceededProperty, true);
        reply->abort();
    });
}

bool exceededReplyLimit(const QNetworkReply& reply) {
    return reply.property(exceededProperty).toBool();
}

} // namespace Parlo
