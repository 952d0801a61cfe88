#pragma once

#include "LanguagePack.h"
#include "QuietRun.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

namespace Parlo {

class EspeakPhonemizer;

// One pocketsphinx decoder for one language pack. Not thread-safe: one thread owns it for its
// whole life. Loading takes about half a second and ~100 MB, so it is done once.
class PocketsphinxDecoder {
public:
    // Receives the segments of an utterance in order: each segment's audio as soon as it is
    // complete, then its hypothesis (lower-case words). The last segment's audio comes before
    // the final pass over the utterance, its hypothesis after it.
    struct SegmentSink {
        std::function<void(std::vector<std::int16_t> samples)> audio;
        std::function<void(QString hypothesis)> hypothesis;

        explicit operator bool() const { return audio && hypothesis; }
    };

    // Unigram weight of a hint term relative to a uniform word; far higher crashes the search.
    static constexpr float termWeight = 60.0f;
    // Cap of the weight of all new terms together.
    static constexpr float maximumClassWeight = 3000.0f;
    // Silence (in 16 kHz samples) after which the speaker counts as pausing between sentences.
    static constexpr std::size_t pauseSamples = 16000 * 8 / 10;
    // A segment this long ends already at a short pause between words.
    static constexpr std::size_t longSegmentSamples = 16000 * 5;
    static constexpr std::size_t shortPauseSamples = 16000 / 4;

    // Search settings handed to pocketsphinx as option and value, e.g. {"-lw", "6.5"}.
    using SearchOptions = std::vector<std::pair<QByteArray, QByteArray>>;
    // What Parlo decodes with: chosen on recorded speech within the release time.
    static const SearchOptions& tunedSearch();

    // The cepstral mean adapts across utterances (to the microphone), so a result depends a
    // little on what was decoded before. It starts from the estimate in `meanFile` when that
    // holds a valid one (the model's default otherwise); after each utterance the current
    // estimate is written back there (no file: nothing is kept). `search` comes after the
    // pack's files and the tuned settings, so it overrides them.
    // Throws ServiceError when the pack cannot be loaded.
    explicit PocketsphinxDecoder(const LanguagePack& pack, QString meanFile = {},
                                 const SearchOptions& search = {});
    ~PocketsphinxDecoder();
    PocketsphinxDecoder(const PocketsphinxDecoder&) = delete;
    PocketsphinxDecoder& operator=(const PocketsphinxDecoder&) = delete;

    // Keeps the cepstral mean in `meanFile` from now on (empty: nothing is kept), starting from
    // the estimate there, or from where a microphone not heard yet starts. Within an utterance
    // it takes effect only before its first audio; later it waits for the next utterance.
    void useMeanFile(const QString& meanFile);

    // Makes the words of `terms` recognisable, each with a raised weight. The search is rebuilt
    // only when the list differs from the previous call's. Call between utterances.
    void useTerms(const QStringList& terms);

    // Starts an utterance; `segments`, when given, is called on this thread with every segment
    // of it that holds speech, the last one within finishUtterance().
    void startUtterance(SegmentSink segments = {});
    void process(std::span<const std::int16_t> samples);
    // Ends the utterance and returns its best hypothesis: lower-case words, no punctuation. An
    // utterance is decoded in segments split at the speaker's pauses; the words of a segment are
    // separated by spaces, segments by line feeds.
    QString finishUtterance();
    // Writes the cepstral mean that the last finished utterance moved to the mean file, for the
    // next start; nothing when no utterance finished since the last call. It may wait for the
    // disk: call it once the hypothesis is on its way.
    void keepMean();
    // Ends the utterance, discarding it.
    void abandonUtterance();

private:
    bool hasPronunciation(const QByteArray& word) const;
    QString pronounce(const QString& word);
    void rebuildSearch(const QStringList& terms);
    void startSegment();
    QString endSegment();
    void reportSegment(const QString& hypothesis);
    void decode(std::span<const std::int16_t> samples);
    void loadMean();
    std::vector<float> currentMean() const;
    void setMean(const std::vector<float>& mean);
    // The cepstral mean with what its next update builds on, saved and restored as a whole.
    struct MeanState {
        std::vector<float> mean;
        std::vector<float> sum;
        int frames = 0;
    };
    MeanState meanState() const;
    void restoreMeanState(const MeanState& state);

    LanguagePack pack_;
    cmd_ln_s* config_ = nullptr;
    ps_decoder_s* decoder_ = nullptr;
    std::unique_ptr<EspeakPhonemizer> phonemizer_;
    QStringList terms_;
    bool inUtterance_ = false;
    QString meanFile_;
    QString nextMeanFile_;
    bool meanToKeep_ = false;
    std::vector<float> unheardMean_; // where a microphone not heard yet starts
    bool segmentHasSpeech_ = false;
    MeanState meanAtSegmentStart_;
    std::size_t segmentSamples_ = 0;
    QuietRun quiet_;
    std::size_t silentSamples_ = 0; // since the voice detector last heard speech
    QStringList finishedSegments_;  // hypotheses of the utterance's segments ended so far
    SegmentSink segments_;
    std::vector<std::int16_t> segmentAudio_; // kept only while someone wants the segments
};

} // namespace Parlo
