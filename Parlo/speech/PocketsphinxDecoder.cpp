#include "PocketsphinxDecoder.h"

#include "CepstralMeanFile.h"
#include "EspeakPhonemizer.h"
#include "IpaToCmuPhones.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>
#include <algorithm>
#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/err.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/ngram_model.h>
#include <utility>
#include <vector>

namespace Parlo {

namespace {

QStringList wordsOf(const QStringList& terms) {
    QStringList words;
    for (const auto& term : terms)
        for (const auto& word : term.split(u' ', Qt::SkipEmptyParts))
            if (!words.contains(word.toLower()))
                words << word.toLower();
    return words;
}

} // namespace

PocketsphinxDecoder::PocketsphinxDecoder(const LanguagePack& pack, QString meanFile)
    : pack_(pack)
    , meanFile_(std::move(meanFile)) {
    err_set_logfp(nullptr);
    const QByteArray hmm = pack.acousticModel.toUtf8();
    const QByteArray lm = pack.languageModel.toUtf8();
    const QByteArray dict = pack.dictionary.toUtf8();
    config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                          "-dict", dict.constData(), "-fwdflat", "no", "-maxhmmpf", "10000",
                          "-samprate", "16000", "-logfn", "/dev/null", nullptr);
    if (config_)
        decoder_ = ps_init(config_);
    if (!decoder_) {
        if (config_)
            cmd_ln_free_r(config_);
        throw ParloCore::ServiceError(
            QCoreApplication::translate(
                "PocketsphinxDecoder", "The speech recogniser couldn't load the %1 language files.")
                .arg(pack.language));
    }
    phonemizer_ = std::make_unique<EspeakPhonemizer>(pack.language);
    if (meanFile_.isEmpty())
        return;
    if (const auto stored = CepstralMeanFile::read(meanFile_, currentMean().size()))
        setMean(*stored);
}

std::vector<float> PocketsphinxDecoder::currentMean() const {
    cmn_t* cmn = ps_get_feat(decoder_)->cmn_struct;
    std::vector<mfcc_t> mean(static_cast<std::size_t>(cmn->veclen));
    cmn_live_get(cmn, mean.data());
    std::vector<float> values;
    for (const mfcc_t value : mean)
        values.push_back(static_cast<float>(MFCC2FLOAT(value)));
    return values;
}

// The mean also stands for a window's worth of frames already seen, so the decoder's updates
// move it from there as they would from a mean it had computed itself.
void PocketsphinxDecoder::setMean(const std::vector<float>& mean) {
    cmn_t* cmn = ps_get_feat(decoder_)->cmn_struct;
    std::vector<mfcc_t> values(static_cast<std::size_t>(cmn->veclen));
    cmn_live_get(cmn, values.data());
    for (std::size_t i = 0; i < std::min(mean.size(), values.size()); ++i)
        values[i] = FLOAT2MFCC(mean[i]);
    cmn_live_set(cmn, values.data());
}

PocketsphinxDecoder::MeanState PocketsphinxDecoder::meanState() const {
    const cmn_t* cmn = ps_get_feat(decoder_)->cmn_struct;
    const auto length = static_cast<std::size_t>(cmn->veclen);
    return {{cmn->cmn_mean, cmn->cmn_mean + length}, {cmn->sum, cmn->sum + length}, cmn->nframe};
}

void PocketsphinxDecoder::restoreMeanState(const MeanState& state) {
    cmn_t* cmn = ps_get_feat(decoder_)->cmn_struct;
    std::copy(state.mean.begin(), state.mean.end(), cmn->cmn_mean);
    std::copy(state.sum.begin(), state.sum.end(), cmn->sum);
    cmn->nframe = state.frames;
}

PocketsphinxDecoder::~PocketsphinxDecoder() {
    if (inUtterance_)
        ps_end_utt(decoder_);
    ps_free(decoder_);
    cmd_ln_free_r(config_);
}

void PocketsphinxDecoder::useTerms(const QStringList& terms) {
    if (terms == terms_)
        return;
    rebuildSearch(terms);
    terms_ = terms;
}

void PocketsphinxDecoder::rebuildSearch(const QStringList& terms) {
    // A fresh copy of the pack's model each time, so that terms removed from the list lose
    // their raised weight.
    ngram_model_t* model = ngram_model_read(config_, pack_.languageModel.toUtf8().constData(),
                                            NGRAM_AUTO, ps_get_logmath(decoder_));
    if (!model)
        return;
    // Without an n-gram search, ps_add_word touches only the dictionary: adding unigrams one
    // by one to a trie model corrupts it after a handful of words, so the new words go into
    // the model as one class, which adds a single unigram.
    ps_unset_search(decoder_, "_default");
    std::vector<QByteArray> missing;
    for (const auto& word : wordsOf(terms)) {
        const QByteArray utf8 = word.toUtf8();
        if (!hasPronunciation(utf8)) {
            const QByteArray phones = pronounce(word).toUtf8();
            if (phones.isEmpty() ||
                ps_add_word(decoder_, utf8.constData(), phones.constData(), FALSE) < 0)
                continue;
        }
        if (ngram_wid(model, utf8.constData()) == ngram_unknown_wid(model))
            missing.push_back(utf8);
    }
    if (!missing.empty()) {
        std::vector<char*> words;
        for (auto& word : missing)
            words.push_back(word.data());
        const std::vector<float> weights(words.size(), 1.0f);
        const float classWeight =
            std::min(termWeight * static_cast<float>(words.size()), maximumClassWeight);
        ngram_model_add_class(model, "[parlo-terms]", classWeight, words.data(), weights.data(),
                              static_cast<int32>(words.size()));
    }
    ps_set_lm(decoder_, "_default", model);
    ngram_model_free(model);
    ps_set_search(decoder_, "_default");
}

bool PocketsphinxDecoder::hasPronunciation(const QByteArray& word) const {
    char* phones = ps_lookup_word(decoder_, word.constData());
    const bool known = phones != nullptr;
    ckd_free(phones);
    return known;
}

QString PocketsphinxDecoder::pronounce(const QString& word) {
    // The mapping knows only the English models' CMU phones; words new to another language's
    // dictionary get no pronunciation for now.
    if (!pack_.language.startsWith(u"en"))
        return {};
    return IpaToCmuPhones::map(phonemizer_->ipa(word));
}

void PocketsphinxDecoder::startUtterance(SegmentSink segments) {
    if (inUtterance_)
        abandonUtterance();
    finishedSegments_.clear();
    segments_ = std::move(segments);
    segmentAudio_.clear();
    quiet_.reset();
    startSegment();
}

void PocketsphinxDecoder::startSegment() {
    meanAtSegmentStart_ = meanState();
    inUtterance_ = ps_start_utt(decoder_) >= 0;
    segmentHasSpeech_ = false;
    segmentSamples_ = 0;
    silentSamples_ = 0;
}

void PocketsphinxDecoder::process(std::span<const std::int16_t> samples) {
    if (!inUtterance_ || samples.empty())
        return;
    decode(samples);
}

// The final pass over a segment's word lattice grows with the segment's length. Closing a
// segment whenever the speaker pauses does that work while the user is still talking, so what
// is left at the end is only the last stretch of speech. The voice detector's verdict flickers
// within sentences, so only a long run of silence counts as a pause, until the segment has
// grown long: then a short quiet stretch between words ends it.
void PocketsphinxDecoder::decode(std::span<const std::int16_t> samples) {
    ps_process_raw(decoder_, samples.data(), samples.size(), FALSE, FALSE);
    quiet_.add(samples);
    if (segments_)
        segmentAudio_.insert(segmentAudio_.end(), samples.begin(), samples.end());
    segmentSamples_ += samples.size();
    if (ps_get_in_speech(decoder_) != 0) {
        segmentHasSpeech_ = true;
        silentSamples_ = 0;
    } else {
        silentSamples_ += samples.size();
    }
    const bool pause = silentSamples_ >= pauseSamples || (segmentSamples_ >= longSegmentSamples &&
                                                          quiet_.samples() >= shortPauseSamples);
    if (segmentHasSpeech_ && pause) {
        finishedSegments_.append(endSegment());
        reportSegment(finishedSegments_.constLast());
        startSegment();
    }
}

// Ending an utterance moves the cepstral mean towards what it heard; until a window's worth of
// frames has been heard, the first utterance sets it outright. A segment in which no word was
// heard (the moment of room noise a quick tap records) would pull it to the noise floor and make
// the next dictation unrecognisable, so it learns nothing from one.
QString PocketsphinxDecoder::endSegment() {
    QString text;
    if (ps_end_utt(decoder_) >= 0)
        if (const char* hypothesis = ps_get_hyp(decoder_, nullptr))
            text = QString::fromUtf8(hypothesis);
    if (text.isEmpty())
        restoreMeanState(meanAtSegmentStart_);
    return text;
}

QString PocketsphinxDecoder::finishUtterance() {
    if (!inUtterance_)
        return {};
    inUtterance_ = false;
    // The last segment's audio goes first, so that whoever transcribes it can start while the
    // final pass runs.
    const bool audioGone = segmentHasSpeech_ && segments_;
    if (audioGone)
        segments_.audio(std::exchange(segmentAudio_, {}));
    finishedSegments_.append(endSegment());
    if (audioGone)
        segments_.hypothesis(finishedSegments_.constLast());
    else if (!finishedSegments_.constLast().isEmpty())
        reportSegment(finishedSegments_.constLast());
    segments_ = {};
    finishedSegments_.removeAll(QString());
    const QString text = finishedSegments_.join(u'\n');
    finishedSegments_.clear();
    meanToKeep_ = !meanFile_.isEmpty();
    return text;
}

void PocketsphinxDecoder::keepMean() {
    if (std::exchange(meanToKeep_, false))
        CepstralMeanFile::write(meanFile_, currentMean());
}

void PocketsphinxDecoder::reportSegment(const QString& hypothesis) {
    if (!segments_)
        return;
    segments_.audio(std::exchange(segmentAudio_, {}));
    segments_.hypothesis(hypothesis);
}

// A discarded utterance teaches the cepstral mean nothing either: it is often a quick tap's
// moment of noise.
void PocketsphinxDecoder::abandonUtterance() {
    if (inUtterance_) {
        ps_end_utt(decoder_);
        restoreMeanState(meanAtSegmentStart_);
    }
    inUtterance_ = false;
    finishedSegments_.clear();
    segments_ = {};
    segmentAudio_.clear();
}

} // namespace Parlo
