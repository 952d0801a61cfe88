#include "PocketsphinxDecoder.h"

#include "CepstralMeanFile.h"
#include "EspeakPhonemizer.h"
#include "IpaToCmuPhones.h"
#include "ParloCore/dictation/ServiceError.h"
#include "StartingMean.h"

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

// No microphone records exact zeros: a muted source or synthesised speech does. Their log energy
// is the floor of the scale, which drags the cepstral mean far from any voice, and the next
// dictation is heard worse. They are heard as the faint noise of a quiet room instead, the same
// noise every time.
std::vector<std::int16_t> withNoiseFloor(std::span<const std::int16_t> samples) {
    std::vector<std::int16_t> heard(samples.begin(), samples.end());
    std::uint32_t state = 12345;
    for (auto& sample : heard)
        if (sample == 0) {
            state = state * 1103515245u + 12345u;
            sample = static_cast<std::int16_t>(static_cast<int>((state >> 16) % 5) - 2);
        }
    return heard;
}

} // namespace

const PocketsphinxDecoder::SearchOptions& PocketsphinxDecoder::tunedSearch() {
    // Without the flat pass and with at most 10000 models per frame the final pass stays short;
    // eight Gaussians per mixture instead of four heard every recording set at least as well
    // (speech_sweep).
    static const SearchOptions options = {
        {"-fwdflat", "no"}, {"-maxhmmpf", "10000"}, {"-topn", "8"}};
    return options;
}

PocketsphinxDecoder::PocketsphinxDecoder(const LanguagePack& pack, QString meanFile,
                                         const SearchOptions& search)
    : pack_(pack)
    , meanFile_(std::move(meanFile)) {
    err_set_logfp(nullptr);
    SearchOptions options = {{"-hmm", pack.acousticModel.toUtf8()},
                             {"-lm", pack.languageModel.toUtf8()},
                             {"-dict", pack.dictionary.toUtf8()},
                             {"-samprate", "16000"},
                             {"-logfn", "/dev/null"}};
    // pocketsphinx keeps the first of two values for one option, so a later one replaces it here.
    for (const SearchOptions* layer : {&tunedSearch(), &search})
        for (const auto& [option, value] : *layer) {
            const auto same = std::find_if(options.begin(), options.end(), [&](const auto& given) {
                return given.first == option;
            });
            if (same == options.end())
                options.emplace_back(option, value);
            else
                same->second = value;
        }
    std::vector<char*> arguments;
    for (auto& [option, value] : options) {
        arguments.push_back(option.data());
        arguments.push_back(value.data());
    }
    config_ = cmd_ln_parse_r(nullptr, ps_args(), static_cast<int32>(arguments.size()),
                             arguments.data(), TRUE);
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
    const char* modelMean = cmd_ln_str_r(config_, "-cmninit");
    unheardMean_ = StartingMean::forModel(modelMean ? QByteArray(modelMean) : QByteArray())
                       .value_or(currentMean());
    nextMeanFile_ = meanFile_;
    loadMean();
}

void PocketsphinxDecoder::loadMean() {
    const auto stored =
        meanFile_.isEmpty() ? std::nullopt : CepstralMeanFile::read(meanFile_, unheardMean_.size());
    setMean(stored.value_or(unheardMean_));
}

void PocketsphinxDecoder::useMeanFile(const QString& meanFile) {
    nextMeanFile_ = meanFile;
    if (meanFile == meanFile_ ||
        (inUtterance_ && (segmentSamples_ > 0 || !finishedSegments_.isEmpty())))
        return;
    meanFile_ = meanFile;
    meanToKeep_ = false;
    loadMean();
    if (inUtterance_)
        meanAtSegmentStart_ = meanState();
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
    useMeanFile(nextMeanFile_);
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
    const std::vector<std::int16_t> heard = withNoiseFloor(samples);
    ps_process_raw(decoder_, heard.data(), heard.size(), FALSE, FALSE);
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
