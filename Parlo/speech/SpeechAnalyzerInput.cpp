/*
 * Runs one dictation from microphone to text. Captured buffers are resampled on the capture thread
 * and fed to the recogniser, whose results return to this object's thread as queued calls that
 * resolve what the coroutines await. When accurate recognition is enabled, the recogniser also
 * passes on audio segments, which are collected in a second transcript that takes the place of the
 * instant one at the end. Starting waits for both capture and recogniser; stopping drains the
 * capture before the recogniser is told that its input has ended.
 */
#include "SpeechAnalyzerInput.h"

#include "AudioLevel.h"
#include "InstalledLanguages.h"
#include "ParloCore/dictation/Deferred.h"
#include "ParloCore/dictation/ServiceError.h"
#include "Resampler.h"
#include "TermSpeller.h"
#include "TranscriptFormatter.h"
#include "WavEncoding.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Parlo {

SpeechAnalyzerInput::SpeechAnalyzerInput(LocaleSource locale, PackFinder findPack)
    : locale_(std::move(locale))
    , findPack_(findPack ? std::move(findPack) : PackFinder(&InstalledLanguages::find)) {
    // Load the decoder now, so that the first dictation does not wait for it.
    if (auto pack = findPack_(locale_()))
        recogniserFor(*pack);
}

SpeechAnalyzerInput::~SpeechAnalyzerInput() {
    // The capture handler uses this object and the recogniser from another thread, so it has to
    // end before any member is destroyed.
    capture_.stop();
}

QString SpeechAnalyzerInput::notInstalledMessage(const QString& language) {
    icu::UnicodeString name;
    // ICU identifiers use underscores, so "en-US" is passed as "en_US". ICU echoes the code when
    // it has no name for it; the tag is then shown as it was given.
    icu::Locale(language.toUtf8().replace('-', '_').constData())
        .getDisplayName(icu::Locale::getDefault(), name);
    QString display = QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
    if (display.isEmpty() ||
        display.compare(language.toUtf8().replace('-', '_'), Qt::CaseInsensitive) == 0)
        display = language;
    return QCoreApplication::translate("SpeechAnalyzerInput",
                                       "The %1 speech language isn't installed. Open Parlo from "
                                       "the tray → Setup → Language → Download.")
        .arg(display);
}

QString SpeechAnalyzerInput::meanFileFor(const QString& language, const QString& microphone) {
    // The language comes from the pack's manifest: only a plain BCP 47 tag names a file.
    static const QRegularExpression plainTag(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9]{1,8}(-[A-Za-z0-9]{1,8})*")));
    // "en-US" passes, while "../x" does not, so a manifest cannot steer the path out of the
    // directory. A refused tag gives an empty path.
    if (!plainTag.match(language).hasMatch())
        return {};
    // Source names may hold characters unfit for a file name, so 16 hex digits of their hash stand
    // in. The result is "en-US.cepstral-mean" without a microphone and "en-US.", the digits and
    // ".cepstral-mean" with one.
    const QString source =
        microphone.isEmpty()
            ? QString()
            : u'.' + QString::fromLatin1(
                         QCryptographicHash::hash(microphone.toUtf8(), QCryptographicHash::Sha256)
                             .toHex()
                             .left(16));
    return InstalledLanguages::userDirectory() + u'/' + language + source +
           QStringLiteral(".cepstral-mean");
}

// Reuses the loaded recogniser while the pack's directory stays the same. Otherwise the old one is
// destroyed before the new one loads, so the two are not held at once, and references returned
// earlier become invalid.
SpeechRecogniser& SpeechAnalyzerInput::recogniserFor(const LanguagePack& pack) {
    if (!recogniser_ || recogniser_->pack().directory != pack.directory) {
        recogniser_.reset();
        recogniser_ = std::make_unique<SpeechRecogniser>(pack, meanFileFor(pack.language));
    }
    return *recogniser_;
}

QCoro::Task<> SpeechAnalyzerInput::startListening(QStringList terms, LevelCallback onLevel) {
    const QString language = locale_();
    const auto pack = findPack_(language);
    if (!pack)
        throw ParloCore::ServiceError(notInstalledMessage(language));
    SpeechRecogniser& recogniser = recogniserFor(*pack);
    usedInstantText_ = false;

    ParloCore::Deferred<QString> started;
    recogniser.begin(
        terms,
        [this, started](QString error) {
            QMetaObject::invokeMethod(
                this, [started, error]() mutable { started.resolve(error); }, Qt::QueuedConnection);
        },
        beginAccurateTranscript(language, terms));
    // Capture starts at once; audio queues behind the term update in the recogniser.
    ParloCore::Deferred<QString> recording;
    capture_.start(
        [this, &recogniser, packLanguage = pack->language, onLevel = std::move(onLevel),
         resampler = std::optional<Resampler>()](const float* samples, std::size_t frames,
                                                 int channels, int rate) mutable {
            // An empty resampler marks the first buffer. Only now is the source's name known, and
            // its mean file has to be chosen before any audio is fed.
            if (!resampler)
                recogniser.useMeanFile(meanFileFor(packLanguage, capture_.sourceName()));
            if (onLevel)
                onLevel(audioLevel(samples, frames, channels));
            // Rate and channel count arrive with the audio. At 48000 Hz a buffer of 4800 frames
            // becomes about 1600 samples at the resampler's default 16000 Hz.
            if (!resampler)
                resampler.emplace(rate, channels);
            if (auto converted = resampler->process(samples, frames); !converted.empty())
                recogniser.feed(std::move(converted));
        },
        [this, recording](QString error) {
            QMetaObject::invokeMethod(
                this, [recording, error]() mutable { recording.resolve(error); },
                Qt::QueuedConnection);
        });
    const QString captureError = co_await recording;
    const QString error = co_await started;
    // Both results are in before either is judged, so no callback of this start is still pending.
    // Capture stops first, so nothing is fed to a cancelled recogniser; if both failed, the
    // capture's error is the one thrown.
    if (!captureError.isEmpty() || !error.isEmpty()) {
        capture_.stop();
        recogniser.cancel();
        accurate_.reset();
        throw ParloCore::ServiceError(captureError.isEmpty() ? error : captureError);
    }
    terms_ = terms;
    listening_ = true;
}

QCoro::Task<QString> SpeechAnalyzerInput::stopListening() {
    if (!listening_ || !recogniser_) {
        capture_.stop();
        co_return QString();
    }
    listening_ = false;
    // Audio that never arrived makes a transcript that ends early without a word about it.
    if (const QString interruption = capture_.interruption(); !interruption.isEmpty()) {
        recogniser_->cancel();
        accurate_.reset();
        throw ParloCore::ServiceError(interruption);
    }
    ParloCore::Deferred<QString> finished;
    // The recogniser's end of input follows the last buffer the sound server still held.
    capture_.finish([this, recogniser = recogniser_.get(), finished] {
        recogniser->finish([this, finished](QString hypothesis) {
            QMetaObject::invokeMethod(
                this, [finished, hypothesis]() mutable { finished.resolve(hypothesis); },
                Qt::QueuedConnection);
        });
    });
    const QString hypothesis = co_await finished;
    capture_.stop();
    // Moving the transcript out empties the member, so segment calls that arrive during the wait
    // below are dropped. Those queued ahead of the hypothesis have already been added.
    if (std::unique_ptr<ParloCore::AccurateTranscript> accurate = std::move(accurate_)) {
        const auto result = co_await accurate->finish(accurateOptions_.bound);
        usedInstantText_ = result.usedInstantText;
        co_return TermSpeller(terms_).spell(result.text);
    }
    co_return readableTranscript(hypothesis, terms_);
}

SpeechRecogniser::SegmentSink
SpeechAnalyzerInput::beginAccurateTranscript(const QString& language, const QStringList& terms) {
    // Counts even when accurate recognition is off, so calls still queued from an earlier
    // dictation no longer match: a segment of utterance 4 that arrives during 5 is discarded.
    ++utterance_;
    accurate_.reset();
    const AccurateRecognition& options = accurateOptions_;
    // Empty sinks leave the recogniser's hypothesis as the only result.
    if (!options.transcriber || !options.clock || !options.enabled || !options.enabled())
        return {};
    accurate_ = std::make_unique<ParloCore::AccurateTranscript>(*options.transcriber,
                                                                *options.clock, language, terms);
    // Both run on the recogniser thread; the segment joins the transcript on the main thread,
    // where the queued calls keep their order.
    const auto onMainThread = [this, utterance = utterance_](auto apply) {
        QMetaObject::invokeMethod(
            this,
            [this, utterance, apply = std::move(apply)] {
                if (accurate_ && utterance == utterance_)
                    apply(*accurate_);
            },
            Qt::QueuedConnection);
    };
    return {[onMainThread](std::vector<std::int16_t> samples) {
                onMainThread(
                    [wav = WavEncoding::encode(samples)](ParloCore::AccurateTranscript& accurate) {
                        accurate.addSegment(wav);
                    });
            },
            [onMainThread](QString hypothesis) {
                onMainThread([text = TranscriptFormatter::format(hypothesis)](
                                 ParloCore::AccurateTranscript& accurate) {
                    accurate.setLastSegmentInstantText(text);
                });
            }};
}

QCoro::Task<> SpeechAnalyzerInput::cancelListening() {
    // If a start is still waiting for the sound server, this answers it with an error, and
    // startListening then cancels the recogniser itself; listening_ is not yet set in that case.
    capture_.stop();
    if (listening_ && recogniser_)
        recogniser_->cancel();
    listening_ = false;
    accurate_.reset();
    co_return;
}

QString SpeechAnalyzerInput::readableTranscript(const QString& hypothesis,
                                                const QStringList& terms) {
    // Formatting comes first, so the speller sees the formatted text and its spellings of the
    // terms are final.
    return TermSpeller(terms).spell(TranscriptFormatter::format(hypothesis));
}

} // namespace Parlo
