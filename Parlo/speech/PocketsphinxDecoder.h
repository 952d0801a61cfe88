#pragma once

#include "LanguagePack.h"

#include <QStringList>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

namespace Parlo {

class EspeakPhonemizer;

// One pocketsphinx decoder for one language pack. Not thread-safe: one thread owns it for its
// whole life. Loading takes about half a second and ~100 MB, so it is done once.
class PocketsphinxDecoder {
public:
    // Unigram weight of a hint term relative to a uniform word; far higher crashes the search.
    static constexpr float termWeight = 60.0f;
    // Cap of the weight of all new terms together.
    static constexpr float maximumClassWeight = 3000.0f;

    // The cepstral mean adapts across utterances (to the microphone), so a result depends a
    // little on what was decoded before.
    // Throws ServiceError when the pack cannot be loaded.
    explicit PocketsphinxDecoder(const LanguagePack& pack);
    ~PocketsphinxDecoder();
    PocketsphinxDecoder(const PocketsphinxDecoder&) = delete;
    PocketsphinxDecoder& operator=(const PocketsphinxDecoder&) = delete;

    // Makes the words of `terms` recognisable, each with a raised weight. The search is rebuilt
    // only when the list differs from the previous call's. Call between utterances.
    void useTerms(const QStringList& terms);

    void startUtterance();
    void process(std::span<const std::int16_t> samples);
    // Ends the utterance and returns its best hypothesis: lower-case words, no punctuation.
    QString finishUtterance();
    // Ends the utterance, discarding it.
    void abandonUtterance();

private:
    bool hasPronunciation(const QByteArray& word) const;
    QString pronounce(const QString& word);
    void rebuildSearch(const QStringList& terms);

    LanguagePack pack_;
    cmd_ln_s* config_ = nullptr;
    ps_decoder_s* decoder_ = nullptr;
    std::unique_ptr<EspeakPhonemizer> phonemizer_;
    QStringList terms_;
    bool inUtterance_ = false;
};

} // namespace Parlo
