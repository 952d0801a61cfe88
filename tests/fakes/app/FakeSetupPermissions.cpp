/*
 * Counts a microphone request and at once makes the preset answer the current status.
 */
#include "FakeSetupPermissions.h"

namespace ParloTesting {

QCoro::Task<> FakeSetupPermissions::requestMicrophone() {
    ++microphoneRequests;
    microphone = microphoneAnswer;
    co_return;
}

} // namespace ParloTesting
