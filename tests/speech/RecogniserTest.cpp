#include "Parlo/speech/SpeechAnalyzerInput.h"
#include "SpeechTestData.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Parlo;

namespace {

// Each test gets a freshly loaded decoder (about half a second): the cepstral mean adapts
// from one utterance to the next, so a shared decoder would make results depend on test order.
std::unique_ptr<SpeechRecogniser> freshRecogniser() {
    return std::make_unique<SpeechRecogniser>(*LanguagePack::systemEnglish());
}

using SpeechTestData::generalSentences;
using SpeechTestData::termSentences;

QStringList recogniseAll(SpeechRecogniser& recogniser,
                         const std::vector<std::vector<std::int16_t>>& audio,
                         const QStringList& terms) {
    return SpeechTestData::recogniseReadable(recogniser, audio, terms);
}

using SpeechTestData::plainWords;

} // namespace

TEST(SpeechRecogniser, TranscribesLibriVoxRecordings) {
    const auto recogniser = freshRecogniser();
    QStringList references, hypotheses;
    for (const auto& utterance : SpeechTestData::librivox()) {
        references << utterance.reference;
        hypotheses << SpeechTestData::recognise(*recogniser, utterance.samples);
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

    const auto recogniser = freshRecogniser();
    const QStringList without = recogniseAll(*recogniser, termAudio, {});
    const QStringList with = recogniseAll(*recogniser, termAudio, terms);
    EXPECT_EQ(SpeechTestData::termHits(without), 0) << without.join(u'|').toStdString();
    EXPECT_GE(SpeechTestData::termHits(with), 5) << with.join(u'|').toStdString();

    const double plainError = SpeechTestData::wordErrorRate(
        generalSentences, plainWords(recogniseAll(*recogniser, generalAudio, {})));
    const double hintedError = SpeechTestData::wordErrorRate(
        generalSentences, plainWords(recogniseAll(*recogniser, generalAudio, terms)));
    EXPECT_LE(plainError, 30.0);
    // The recogniser's cepstral mean adapts from one utterance to the next, which moves the
    // error rate of the same sentences by a few points between runs.
    EXPECT_LE(hintedError, plainError + 10.0) << plainError << " " << hintedError;
}

TEST(SpeechRecogniser, EmptyUtteranceGivesEmptyText) {
    const auto recogniser = freshRecogniser();
    EXPECT_EQ(SpeechTestData::recognise(*recogniser, {}), QString());
    EXPECT_EQ(SpeechTestData::recognise(*recogniser, std::vector<std::int16_t>(16000, 0)),
              QString());
}
