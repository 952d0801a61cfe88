#pragma once

#include <QCoro/QCoroTask>
#include <chrono>

class QNetworkReply;

namespace Parlo {

// Resumes as soon as `reply` finishes (true) or `timeout` has passed (false); a negative
// timeout waits for as long as it takes. The resumption happens inside the reply's finished
// signal, so aborting the reply resumes the waiter at once, even while its owner is being
// destroyed.
QCoro::Task<bool> waitForReply(QNetworkReply* reply,
                               std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

} // namespace Parlo
