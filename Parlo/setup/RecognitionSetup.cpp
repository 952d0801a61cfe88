/*
 * Joins the recognition settings and the Whisper client into one object for QML. Reads and writes
 * go through to those two, and their signals are passed on, so no copy here can fall out of step.
 */
#include "RecognitionSetup.h"

#include "Parlo/speech/RecognitionSettings.h"
#include "Parlo/speech/WhisperClient.h"

namespace Parlo {

RecognitionSetup::RecognitionSetup(RecognitionSettings& settings, WhisperClient& client,
                                   std::chrono::milliseconds bound, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , client_(client)
    , bound_(bound) {
    connect(&settings, &RecognitionSettings::accurateChanged, this,
            &RecognitionSetup::accurateChanged);
    connect(&settings, &RecognitionSettings::serverUrlChanged, this,
            &RecognitionSetup::serverAddressChanged);
    connect(&settings, &RecognitionSettings::addressErrorChanged, this,
            &RecognitionSetup::addressErrorChanged);
    // One signal serves both serverAnswers and serverModel, as both are read from the client's
    // status.
    connect(&client, &WhisperClient::statusChanged, this, &RecognitionSetup::serverChanged);
}

bool RecognitionSetup::accurate() const {
    return settings_.accurate();
}

void RecognitionSetup::setAccurate(bool accurate) {
    // Emits nothing itself; the view learns of the change through the signal of the settings.
    settings_.setAccurate(accurate);
}

QString RecognitionSetup::serverAddress() const {
    return settings_.serverAddress();
}

QVariant RecognitionSetup::addressError() const {
    const QString error = settings_.addressError();
    // An empty variant reaches QML as undefined, which lets a binding tell "no error" from a text.
    return error.isEmpty() ? QVariant() : QVariant(error);
}

bool RecognitionSetup::serverAnswers() const {
    return client_.answers();
}

QVariant RecognitionSetup::serverModel() const {
    const QString model = client_.model();
    return model.isEmpty() ? QVariant() : QVariant(model);
}

bool RecognitionSetup::setServerAddress(const QString& address) {
    return settings_.setServerAddress(address);
}

QCoro::Task<> RecognitionSetup::refresh() {
    co_await client_.refresh();
}

void RecognitionSetup::startRefresh() {
    // The task is dropped, not awaited: a QCoro task starts at once and runs on without its
    // handle. The outcome reaches the view through serverChanged.
    refresh();
}

} // namespace Parlo
