#pragma once

#include "LanguagePack.h"
#include "ParloCore/dictation/SpeechInput.h"
#include "PulseCapture.h"
#include "SpeechRecogniser.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace Parlo {

// The speech input of the application: records the default microphone, reports a level per
// captured buffer, converts the audio to 16 kHz mono and streams it into the recogniser of the
// current language with the dictionary terms as hints; on stop it returns the readable
// transcript. Lives on the main thread; the recogniser of a language is kept once loaded.
class SpeechAnalyzerInput : public QObject, public ParloCore::SpeechInput {
public:
    using LocaleSource = std::function<QString()>; // BCP 47 identifier, asked at every start
    using PackFinder = std::function<std::optional<LanguagePack>(const QString& language)>;

    explicit SpeechAnalyzerInput(LocaleSource locale, PackFinder findPack = nullptr);
    ~SpeechAnalyzerInput() override;

    QCoro::Task<> startListening(QStringList terms, LevelCallback onLevel) override;
    QCoro::Task<QString> stopListening() override;
    QCoro::Task<> cancelListening() override;

    // The recogniser's words made readable, with the terms spelled as written.
    static QString readableTranscript(const QString& hypothesis, const QStringList& terms);
    // "The <name> speech language isn't installed. …" with the language's display name.
    static QString notInstalledMessage(const QString& language);
    // Where the recogniser of `language` keeps its cepstral mean between runs, next to the
    // language packs; empty (nothing kept) unless `language` is a plain BCP 47 tag.
    static QString meanFileFor(const QString& language);

private:
    SpeechRecogniser& recogniserFor(const LanguagePack& pack);

    LocaleSource locale_;
    PackFinder findPack_;
    std::unique_ptr<SpeechRecogniser> recogniser_;
    PulseCapture capture_;
    QStringList terms_;
    bool listening_ = false;
};

} // namespace Parlo
