#pragma once

#include "fakes/FakeModelRuntime.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

namespace ParloTesting {

// A Whisper server played on a loopback port: the OpenAI-compatible transcription endpoint and
// model list, or only whisper.cpp's own /inference. It records every upload with the moment it
// arrived whole, and answers the uploads with the texts, delays and statuses a test chose: for an
// upload of a given length, else in order of arrival. Uploads sent at once over parallel
// connections arrive in any order, so a test that sends several segments together tells them
// apart by length.
class StandInWhisperServer {
public:
    enum class Flavour { openAi, whisperCpp };

    struct Answer {
        QString text;
        std::chrono::milliseconds delay{0};
        int status = 200;
    };

    struct Upload {
        QByteArray path;
        QHash<QByteArray, QByteArray> fields; // every form field but the file
        QByteArray wav;
        std::chrono::steady_clock::time_point arrivedAt;
    };

    struct WavFormat {
        int channels = 0;
        int sampleRate = 0;
        int bitsPerSample = 0;
        qsizetype samples = 0;
    };

    explicit StandInWhisperServer(Flavour flavour = Flavour::openAi,
                                  QString model = QStringLiteral("whisper-small.en"));
    // whisper.cpp's flavour, with its /health and / too, on a socket already listening.
    explicit StandInWhisperServer(FakeModelRuntime::ListeningSocket socket);

    QUrl baseUrl() const { return runtime_.baseUrl(); }
    // The answers to the next uploads, one each, in order; later ones get `fallback`.
    void answerInOrder(std::vector<Answer> answers);
    // The answer to every upload whose WAV holds `samples` samples, before any answer in order.
    void answerUploadOfLength(qsizetype samples, Answer answer);
    void setFallbackAnswer(Answer answer) { fallback_ = std::move(answer); }
    const std::vector<Upload>& uploads() const { return uploads_; }
    // Refuses connections from now on.
    void stop() { runtime_.stop(); }

    // The PCM format of a whole RIFF/WAVE file, or nothing when it is not one.
    static std::optional<WavFormat> wavFormat(const QByteArray& wav);

private:
    FakeModelRuntime::Response answer(const FakeModelRuntime::Request& request);
    void serveWhisperCpp();

    FakeModelRuntime runtime_;
    std::deque<Answer> answers_;
    QHash<qsizetype, Answer> answersByLength_;
    Answer fallback_{QStringLiteral("Whisper heard this."), {}, 200};
    std::vector<Upload> uploads_;
};

} // namespace ParloTesting
