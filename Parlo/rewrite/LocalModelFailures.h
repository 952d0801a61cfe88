#pragma once

#include "ParloCore/dictation/ServiceError.h"

#include <QNetworkReply>

namespace Parlo {

// The user-facing failures of talking to the local model runtime.
class LocalModelFailures {
public:
    static ParloCore::ServiceError runtimeOff();
    static ParloCore::ServiceError unreachable(const QString& detail);
    static ParloCore::ServiceError tooSlow();
    static ParloCore::ServiceError modelGone(const QString& model);
    static ParloCore::ServiceError runtimeError(const QString& message);
    static ParloCore::ServiceError httpStatus(int status);
    static ParloCore::ServiceError malformedAnswer();
    static ParloCore::ServiceError answerTooLarge();
    static ParloCore::ServiceError incompleteDownload();
    static ParloCore::ServiceError stopped();

    // The failure of a reply that carries no HTTP answer at all.
    static ParloCore::ServiceError fromNetworkError(const QNetworkReply& reply);
    // The failure of an HTTP answer other than 200, from the runtime's {"error": …} body when
    // there is one. A 404 with a message means the model is gone.
    static ParloCore::ServiceError fromHttpAnswer(int status, const QByteArray& body,
                                                  const QString& model);
};

} // namespace Parlo
