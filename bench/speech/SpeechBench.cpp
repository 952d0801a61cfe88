/*
 * Measures a speech recogniser inside its own process and prints each figure as a "name: value
 * unit" line: release latency, decoding speed, word errors and memory. Recordings are first spoken
 * at microphone pace to time the release, then decoded again for speed, and synthesised sentences
 * and cards follow. One recogniser serves these runs in turn, so what it has heard before is part
 * of the later figures. Only the first-dictation error rates build a new recogniser for each
 * recording.
 */
#include "Parlo/speech/SpeechAnalyzerInput.h"
#include "SpeechTestData.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

using namespace Parlo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int sampleRate = 16000;
// What one captured buffer of 4096 frames at 48 kHz becomes at 16 kHz.
constexpr std::size_t bufferFrames = 1365;

// Gives 0 when the file cannot be opened or has no VmRSS line. The kernel reports kB: "VmRSS:
// 51200 kB" is cut to "51200" and gives 50.0.
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const auto& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Takes a copy, so the caller's order survives the sort. `values` must not be empty; an even count
// gives the mean of the middle two, so 1, 3, 4, 8 gives 3.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Release {
    QString hypothesis;
    QString transcript;
    double latencyMs;
};

// Speaks `samples` into the recogniser at the pace of a microphone, one buffer after another,
// then times the release: from the finish request to the readable transcript.
Release speakAndRelease(SpeechRecogniser& recogniser, const std::vector<std::int16_t>& samples) {
    // Waiting here keeps the recogniser's start out of the pacing below. get() runs no event loop,
    // so the callback has to come from another thread or from within begin(), and only once, as a
    // promise takes a single value.
    std::promise<QString> started;
    recogniser.begin({}, [&](QString error) { started.set_value(error); });
    started.get_future().get();
    auto due = Clock::now();
    for (std::size_t at = 0; at < samples.size(); at += bufferFrames) {
        const std::size_t end = std::min(samples.size(), at + bufferFrames);
        // A buffer is handed over only after the time it takes to record: 1365 frames wait 85312
        // µs, and a last one of 270 frames 16875 µs. Adding to an absolute due time keeps the time
        // spent in feed() from stretching the pace.
        due += std::chrono::microseconds((end - at) * 1'000'000 / sampleRate);
        std::this_thread::sleep_until(due);
        recogniser.feed({samples.begin() + static_cast<std::ptrdiff_t>(at),
                         samples.begin() + static_cast<std::ptrdiff_t>(end)});
    }
    // Taken right after the last feed, so decoding still outstanding at that moment counts as
    // latency.
    const auto released = Clock::now();
    std::promise<QString> finished;
    recogniser.finish([&](QString text) { finished.set_value(text); });
    const QString hypothesis = finished.get_future().get();
    const QString transcript = SpeechAnalyzerInput::readableTranscript(hypothesis, {});
    const double latency = milliseconds(Clock::now() - released);
    return {hypothesis, transcript, latency};
}

// Word errors of each recording decoded as the first dictation after a start, with the cepstral
// mean the previous run kept in `meanFile` (none: where a microphone not heard yet starts).
double firstDictationWordErrors(const LanguagePack& pack,
                                const std::vector<SpeechTestData::Utterance>& recordings,
                                const QString& meanFile) {
    QStringList references, hypotheses;
    for (const auto& recording : recordings) {
        // A new recogniser for each recording, so that nothing an earlier one left in the
        // decoder's memory helps the next.
        SpeechRecogniser restarted(pack, meanFile);
        references << recording.reference;
        hypotheses << SpeechTestData::recognise(restarted, recording.samples);
    }
    return SpeechTestData::wordErrorRate(references, hypotheses);
}

void print(const char* name, double value, const char* unit, int decimals = 2) {
    std::printf("%s: %.*f %s\n", name, decimals, value, unit);
    // Lets a reader on a pipe see each figure at once, not when the buffer fills or the run ends.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const auto pack = LanguagePack::systemEnglish();
    const auto librivox = SpeechTestData::librivox();
    // The code below dereferences the pack and the longest and shortest recordings without asking
    // again.
    if (!pack || librivox.size() != 5) {
        std::fprintf(stderr, "needs pocketsphinx-en-us and pocketsphinx-testdata\n");
        return 1;
    }

    // Declared before the recogniser, so the folder is removed only after the recogniser is gone.
    QTemporaryDir keptMean;
    // Has to be read before the recogniser exists, as the difference is what loading it adds.
    const double residentBefore = residentMegabytes();
    SpeechRecogniser recogniser(*pack, keptMean.filePath("en-US.cepstral-mean"));
    SpeechTestData::recognise(recogniser, {}); // returns once the decoder is loaded
    const double decoderMegabytes = residentMegabytes() - residentBefore;

    // The 7.1-second and 2.99-second recordings are the ones compared.
    const auto longest = std::max_element(librivox.begin(), librivox.end(), [](auto& a, auto& b) {
        return a.samples.size() < b.samples.size();
    });
    const auto shortest = std::min_element(librivox.begin(), librivox.end(), [](auto& a, auto& b) {
        return a.samples.size() < b.samples.size();
    });
    std::vector<double> latencies, longLatencies, shortLatencies;
    QStringList references, hypotheses;
    for (const auto& utterance : librivox) {
        const Release release = speakAndRelease(recogniser, utterance.samples);
        latencies.push_back(release.latencyMs);
        references << utterance.reference;
        hypotheses << release.hypothesis;
        // Comparing addresses works because `utterance` refers to the element in `librivox`
        // itself, which is not changed meanwhile.
        if (&utterance == &*longest)
            longLatencies.push_back(release.latencyMs);
        if (&utterance == &*shortest)
            shortLatencies.push_back(release.latencyMs);
    }
    // With the run above this makes three latencies for each of the two lengths. They stay out of
    // `latencies`, so the overall median counts each recording once.
    for (int round = 0; round < 2; ++round) {
        longLatencies.push_back(speakAndRelease(recogniser, longest->samples).latencyMs);
        shortLatencies.push_back(speakAndRelease(recogniser, shortest->samples).latencyMs);
    }
    print("speech_release_median_ms", median(latencies), "ms");
    // Near 1 when the wait after the release does not grow with the length of the speech.
    print("speech_release_ratio_x", median(longLatencies) / median(shortLatencies), "x");

    std::size_t audioFrames = 0;
    const auto decodeStart = Clock::now();
    for (const auto& utterance : librivox) {
        SpeechTestData::recognise(recogniser, utterance.samples);
        audioFrames += utterance.samples.size();
    }
    // Decoding seconds per second of audio: 2 s for 320,000 frames, which last 20 s, gives 0.1.
    // The division starts from a double, so no fraction is lost.
    print("speech_rtf",
          milliseconds(Clock::now() - decodeStart) / 1000.0 / audioFrames * sampleRate, "x");
    print("speech_wer_librivox_pct", SpeechTestData::wordErrorRate(references, hypotheses), "%");
    // The first figure starts without a mean file. The second uses the path `recogniser` was
    // given, so it has to come after the dictations above.
    print("speech_wer_first_default_pct", firstDictationWordErrors(*pack, librivox, {}), "%");
    print("speech_wer_first_kept_pct",
          firstDictationWordErrors(*pack, librivox, keptMean.filePath("en-US.cepstral-mean")), "%");

    std::vector<std::vector<std::int16_t>> generalAudio, termAudio;
    QStringList terms;
    for (const auto& sentence : SpeechTestData::generalSentences)
        generalAudio.push_back(SpeechTestData::synthesise(sentence));
    for (const auto& sentence : SpeechTestData::termSentences) {
        termAudio.push_back(SpeechTestData::synthesise(QString::fromUtf8(sentence.sentence)));
        // Kept apart from the audio so that the terms can be handed to the recognition below; the
        // general sentences are recognised with none.
        terms << QString::fromUtf8(sentence.term);
    }
    const auto general =
        SpeechTestData::plainWords(SpeechTestData::recogniseReadable(recogniser, generalAudio, {}));
    print("speech_wer_espeak_pct",
          SpeechTestData::wordErrorRate(SpeechTestData::generalSentences, general), "%");
    QStringList cardReferences, cardTexts;
    for (const auto& recording : SpeechTestData::cards()) {
        cardReferences << recording.reference;
        cardTexts << SpeechTestData::recognise(recogniser, recording.samples);
    }
    print("speech_wer_cards_pct", SpeechTestData::wordErrorRate(cardReferences, cardTexts), "%");
    print("speech_terms_hit",
          SpeechTestData::termHits(SpeechTestData::recogniseReadable(recogniser, termAudio, terms)),
          "hits", 0);
    // Measured at the start, so the memory taken by the runs above is not in it.
    print("speech_decoder_rss_mb", decoderMegabytes, "MB");
}
