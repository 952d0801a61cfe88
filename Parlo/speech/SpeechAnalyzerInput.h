#pragma once

#include "LanguagePack.h"
#include "ParloCore/dictation/AccurateTranscript.h"
#include "ParloCore/dictation/SpeechInput.h"
#include "PulseCapture.h"
#include "SpeechRecogniser.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Parlo {

// The speech input of the application: records the default microphone, reports a level per
// captured buffer, converts the audio to 16 kHz mono and streams it into the recogniser of the
// current language with the dictionary terms as hints; on stop it returns the readable
// transcript. Lives on the main thread; the recogniser of a language is kept once loaded.
//
// With accurate recognition on, every segment the recogniser closes at a pause is also sent to
// a segment transcriber while the user still speaks; the transcript is then the transcriber's
// (see AccurateTranscript), with the recogniser's text for the segments it could not give in
// time. The audio stays in memory.
class SpeechAnalyzerInput : public QObject, public ParloCore::SpeechInput {
public:
    using LocaleSource = std::function<QString()>; // BCP 47 identifier, asked at every start
    using PackFinder = std::function<std::optional<LanguagePack>(const QString& language)>;

    struct AccurateRecognition {
        std::function<bool()> enabled; // asked at every start
        ParloCore::SegmentTranscriber* transcriber = nullptr;
        ParloCore::Clock* clock = nullptr;
        // How long after release the transcriber's missing answers are waited for.
        std::chrono::milliseconds bound{2'000};
    };

    explicit SpeechAnalyzerInput(LocaleSource locale, PackFinder findPack = nullptr);
    ~SpeechAnalyzerInput() override;

    QCoro::Task<> startListening(QStringList terms, LevelCallback onLevel) override;
    QCoro::Task<QString> stopListening() override;
    QCoro::Task<> cancelListening() override;
    bool lastTranscriptUsedInstantText() const override { return usedInstantText_; }

    // The transcriber and clock outlive this object.
    void useAccurateRecognition(AccurateRecognition accurate) { accurateOptions_ = accurate; }

    // The recogniser's words made readable, with the terms spelled as written.
    static QString readableTranscript(const QString& hypothesis, const QStringList& terms);
    // "The <name> speech language isn't installed. …" with the language's display name.
    static QString notInstalledMessage(const QString& language);
    // Where the recogniser of `language` keeps its cepstral mean between runs for the sound
    // server's source `microphone` (none: the one kept before microphones were told apart),
    // next to the language packs; empty (nothing kept) unless `language` is a plain BCP 47 tag.
    // A microphone's name shows in the file name only as a hash.
    static QString meanFileFor(const QString& language, const QString& microphone = {});

private:
    SpeechRecogniser& recogniserFor(const LanguagePack& pack);
    SpeechRecogniser::SegmentSink beginAccurateTranscript(const QString& language,
                                                          const QStringList& terms);

    LocaleSource locale_;
    PackFinder findPack_;
    std::unique_ptr<SpeechRecogniser> recogniser_;
    PulseCapture capture_;
    QStringList terms_;
    bool listening_ = false;
    AccurateRecognition accurateOptions_;
    std::unique_ptr<ParloCore::AccurateTranscript> accurate_;
    std::uint64_t utterance_ = 0; // tells segments of an earlier utterance apart
    bool usedInstantText_ = false;
};

} // namespace Parlo
