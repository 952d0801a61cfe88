#include "ReplyWait.h"

#include "ParloCore/dictation/Deferred.h"

#include <QNetworkReply>
#include <QTimer>

namespace Parlo {

QCoro::Task<bool> waitForReply(QNetworkReply* reply, std::chrono::milliseconds timeout) {
    if (reply->isFinished())
        co_return true;
    ParloCore::Deferred<bool> finished;
    const auto connection = QObject::connect(reply, &QNetworkReply::finished, reply,
                                             [finished]() mutable { finished.resolve(true); });
    if (timeout.count() >= 0) {
        // Owned by the reply's context: it cannot fire once the reply is gone, and firing after
        // the reply finished leaves the settled result alone.
        QTimer::singleShot(timeout, reply, [finished]() mutable { finished.resolve(false); });
    }
    const bool result = co_await finished;
    QObject::disconnect(connection);
    co_return result;
}

} // namespace Parlo
