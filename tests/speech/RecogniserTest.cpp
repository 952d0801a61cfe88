#include "Parlo/speech/SpeechAnalyzerInput.h"
#include "SpeechTestData.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Parlo;

namespace {

// The decoder takes about half a second to load: one for the whole binary.
SpeechRecogniser& recogniser() {
    static auto instance = std::make_unique<SpeechRecogniser>(*LanguagePack::systemEnglish());
    return *instance;
}

using SpeechTestData::generalSentences;
using SpeechTestData::termSentences;

QStringList recogniseAll(const std::vector<std::vector<std::int16_t>>& audio,
                         const QStringList& terms) {
    return SpeechTestData::recogniseReadable(recogniser(), audio, terms);
}

using SpeechTestData::plainWords;

} // namespace

TEST(SpeechRecogniser, TranscribesLibriVoxRecordings) {
    QStringList references, hypotheses;
    for (const auto& utterance : SpeechTestData::librivox()) {
        references << utterance.reference;
        hypotheses << SpeechTestData::recognise(recogniser(), utterance.samples);
    }
    ASSERT_EQ(references.size(), 5);
    EXPECT_LE(SpeechTestData::wordErrorRate(references, hypotheses), 30.0)
        << hypotheses.join(u'|').toStdString();
}

TEST(SpeechRecogniser, TermsAreRecognisedAndSpelledAsWrittenWithoutHurtingOtherSpeech) {
    std::vector<std::vector<std::int16_t>> termAudio, generalAudio;
    QStringList terms;
    for (const auto& sentence : termSentences) {
        termAudio.push_back(SpeechTestData::synthesise(QString::fromUtf8(sentence.sentence)));
        terms << QString::fromUtf8(sentence.term);
    }
    for (const auto& sentence : generalSentences)
        generalAudio.push_back(SpeechTestData::synthesise(sentence));

    const QStringList without = recogniseAll(termAudio, {});
    const QStringList with = recogniseAll(termAudio, terms);
    EXPECT_EQ(SpeechTestData::termHits(without), 0) << without.join(u'|').toStdString();
    EXPECT_GE(SpeechTestData::termHits(with), 5) << with.join(u'|').toStdString();

    const double plainError =
        SpeechTestData::wordErrorRate(generalSentences, plainWords(recogniseAll(generalAudio, {})));
    const double hintedError = SpeechTestData::wordErrorRate(
        generalSentences, plainWords(recogniseAll(generalAudio, terms)));
    EXPECT_LE(plainError, 30.0);
    // The recogniser's cepstral mean adapts from one utterance to the next, which moves the
    // error rate of the same sentences by a few points between runs.
    EXPECT_LE(hintedError, plainError + 10.0) << plainError << " " << hintedError;
}

TEST(SpeechRecogniser, EmptyUtteranceGivesEmptyText) {
    EXPECT_EQ(SpeechTestData::recognise(recogniser(), {}), QString());
    EXPECT_EQ(SpeechTestData::recognise(recogniser(), std::vector<std::int16_t>(16000, 0)),
              QString());
}
