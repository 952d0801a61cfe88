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

const QStringList generalSentences = {
    "the weather is nice today and we will go for a walk",
    "please send me the report before the meeting tomorrow",
    "i would like to order a large coffee with milk",
    "the children played in the park until it was dark",
    "can you call me back when you have a moment",
    "we need to buy bread and eggs at the store",
};

struct TermSentence {
    const char* term;
    const char* sentence;
};
const TermSentence termSentences[] = {
    {"Kubernetes", "we deployed the service to Kubernetes yesterday"},
    {"Grafana", "open the Grafana dashboard and check the latency"},
    {"nginx", "the nginx server returned an error page"},
    {"Terraform", "we manage the cloud with Terraform scripts"},
    {"Ansible", "run the Ansible playbook on every machine"},
    {"Postgres", "the data lives in a Postgres database"},
    {"Redis", "the cache is stored in Redis for speed"},
    {"Django", "the website is written with Django and python"},
};

QStringList recogniseAll(const std::vector<std::vector<std::int16_t>>& audio,
                         const QStringList& terms) {
    QStringList texts;
    for (const auto& samples : audio)
        texts << SpeechAnalyzerInput::readableTranscript(
            SpeechTestData::recognise(recogniser(), samples, terms), terms);
    return texts;
}

QStringList plainWords(QStringList texts) {
    for (auto& text : texts)
        text = text.toLower().remove(u'.').remove(u',').remove(u'?').simplified();
    return texts;
}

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

    const auto countHits = [&](const QStringList& texts) {
        int hits = 0;
        for (qsizetype i = 0; i < texts.size(); ++i)
            hits += texts[i].split(u' ').contains(terms[i]) ? 1 : 0;
        return hits;
    };
    const QStringList without = recogniseAll(termAudio, {});
    const QStringList with = recogniseAll(termAudio, terms);
    EXPECT_EQ(countHits(without), 0) << without.join(u'|').toStdString();
    EXPECT_GE(countHits(with), 5) << with.join(u'|').toStdString();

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
