#pragma once

#include "ParloCore/dictation/SegmentTranscriber.h"

// After a Qt header: moc cannot read the standard headers Deferred.h starts with on their own.
#include "ParloCore/dictation/Deferred.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkReply;

namespace Parlo {

// Transcribes segments with a Whisper server on the loopback interface: the OpenAI-compatible
// transcription endpoint, or whisper.cpp's own when the first is not there. Whether the server
// answers, and the model it reports, is a cached state that probes keep fresh (when the address
// changes, on refresh(), and on refreshIfOld() when the answer is old). Main thread only.
class WhisperClient : public QObject, public ParloCore::SegmentTranscriber {
    Q_OBJECT

public:
    struct Options {
        std::chrono::milliseconds requestTimeout{30'000};
        std::chrono::milliseconds probeTimeout{1'000};
        std::chrono::milliseconds refreshInterval{5'000};
        qint64 maxReplyBytes = 256 * 1024;
    };

    // Throws std::invalid_argument when `baseUrl` is not plain http on a loopback address.
    explicit WhisperClient(QUrl baseUrl, QObject* parent = nullptr);
    WhisperClient(QUrl baseUrl, Options options, QObject* parent = nullptr);
    ~WhisperClient() override;

    QUrl baseUrl() const { return baseUrl_; }
    // Same contract as the constructor; probes the new address.
    void setBaseUrl(QUrl baseUrl);

    QCoro::Task<QString> transcribe(QByteArray wav, QString language, QStringList terms) override;

    // The last known answer. Never waits.
    bool answers() const { return answers_; }
    // Probes in the background when the last answer is old.
    void refreshIfOld();
    // The model the server reported, or empty.
    QString model() const { return model_; }
    // Probes now (or joins the probe in flight). Never throws.
    QCoro::Task<> refresh();

signals:
    void statusChanged();

private:
    enum class Endpoint { openAi, whisperCpp };

    QCoro::Task<QByteArray> post(const char* path, QByteArray wav, QString language,
                                 QStringList terms, int* status);
    ParloCore::Deferred<> startProbe();
    QCoro::Task<> runProbe(ParloCore::Deferred<> done);
    void setStatus(bool answers, const QString& model);

    QUrl baseUrl_;
    Options options_;
    QNetworkAccessManager manager_;
    Endpoint endpoint_ = Endpoint::openAi;
    bool answers_ = false;
    QString model_;
    std::optional<ParloCore::Deferred<>> probing_;
    QElapsedTimer sinceProbe_;
    bool stopping_ = false;
};

} // namespace Parlo
