#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace ParloCore {

// Audio capture plus transcription of one dictation at a time. Called on the main thread;
// failures are thrown as ServiceError.
class SpeechInput {
public:
    // May be called on any thread, at any rate, until capture ends.
    using LevelCallback = std::function<void(float)>;

    virtual ~SpeechInput() = default;

    // Returns once capture and transcription are running.
    virtual QCoro::Task<> startListening(QStringList terms, LevelCallback onLevel) = 0;
    // The final transcript of everything said since the start; at most once per dictation.
    virtual QCoro::Task<QString> stopListening() = 0;
    // Stops capture and discards everything; harmless after a failed start. Never throws.
    virtual QCoro::Task<> cancelListening() = 0;
    // Whether the last transcript holds the instant recogniser's text where the more accurate
    // recogniser the user chose gave none in time.
    virtual bool lastTranscriptUsedInstantText() const { return false; }
};

} // namespace ParloCore
