#include "Parlo/speech/CepstralMeanFile.h"
#include "Parlo/speech/SpeechAnalyzerInput.h"
#include "SpeechTestData.h"

#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <random>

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

    const QStringList plain = plainWords(recogniseAll(*recogniser, generalAudio, {}));
    const QStringList hinted = plainWords(recogniseAll(*recogniser, generalAudio, terms));
    const double plainError = SpeechTestData::wordErrorRate(generalSentences, plain);
    const double hintedError = SpeechTestData::wordErrorRate(generalSentences, hinted);
    EXPECT_LE(plainError, 30.0);
    // The recogniser's cepstral mean adapts from one utterance to the next, which moves the
    // error rate of the same sentences by a few points between runs.
    EXPECT_LE(hintedError, plainError + 10.0) << plain.join(u'|').toStdString() << "\n"
                                              << hinted.join(u'|').toStdString();
}

TEST(SpeechRecogniser, EmptyUtteranceGivesEmptyText) {
    const auto recogniser = freshRecogniser();
    EXPECT_EQ(SpeechTestData::recognise(*recogniser, {}), QString());
    EXPECT_EQ(SpeechTestData::recognise(*recogniser, std::vector<std::int16_t>(16000, 0)),
              QString());
}

// Speech with pauses is decoded in pieces; the pieces come back as one text, in order.
TEST(SpeechRecogniser, SentencesSeparatedByPausesAllArriveInOrder) {
    const QStringList sentences = {SpeechTestData::generalSentences[0],
                                   SpeechTestData::generalSentences[4]};
    std::vector<std::int16_t> audio;
    for (const QString& sentence : sentences) {
        const auto spoken = SpeechTestData::synthesise(sentence);
        audio.insert(audio.end(), spoken.begin(), spoken.end());
        audio.insert(audio.end(), 16000, 0); // a second of silence
    }
    const auto recogniser = freshRecogniser();
    // A fresh decoder hears its first seconds worst; Parlo's has heard its user before.
    SpeechTestData::recognise(*recogniser,
                              SpeechTestData::synthesise(SpeechTestData::generalSentences[5]));
    const QString text = SpeechTestData::recognise(*recogniser, audio);
    EXPECT_LE(SpeechTestData::wordErrorRate({sentences.join(u' ')}, {text}), 35.0)
        << text.toStdString();
    const qsizetype weather = text.indexOf(QStringLiteral("weather"));
    EXPECT_GE(weather, 0) << text.toStdString();
    EXPECT_GT(text.indexOf(QStringLiteral("moment")), weather) << text.toStdString();
}

// The cepstral mean adapts to the voice and microphone during dictations; what the last run
// learnt is kept, so the first dictation after a start is heard as well as the later ones.
TEST(SpeechRecogniser, TheFirstDictationAfterARestartStartsFromTheKeptMean) {
    const auto recordings = SpeechTestData::librivox();
    ASSERT_FALSE(recordings.empty());
    QStringList references, later;
    QTemporaryDir folder;
    const QString meanFile = folder.filePath(QStringLiteral("en-US.cepstral-mean"));
    {
        SpeechRecogniser recogniser(*LanguagePack::systemEnglish(), meanFile);
        for (const auto& recording : recordings)
            SpeechTestData::recognise(recogniser, recording.samples);
        for (const auto& recording : recordings) {
            references << recording.reference;
            later << SpeechTestData::recognise(recogniser, recording.samples);
        }
    }
    ASSERT_TRUE(CepstralMeanFile::read(meanFile, 13));

    QStringList firsts;
    for (const auto& recording : recordings) {
        SpeechRecogniser restarted(*LanguagePack::systemEnglish(), meanFile);
        firsts << SpeechTestData::recognise(restarted, recording.samples);
    }
    EXPECT_LE(SpeechTestData::wordErrorRate(references, firsts),
              SpeechTestData::wordErrorRate(references, later) + 5.0)
        << firsts.join(u'|').toStdString() << "\n"
        << later.join(u'|').toStdString();
}

// A quick tap (the first half of a double tap) or a capture cancelled at once records a moment
// of room noise; the dictation after it is heard as if it had not happened.
TEST(SpeechRecogniser, AMomentOfNoiseBeforeADictationDoesNotChangeWhatItHears) {
    const QString sentence = generalSentences[0];
    const auto spoken = SpeechTestData::synthesise(sentence);
    std::minstd_rand random(7);
    std::vector<std::int16_t> noise(1920); // 120 ms, a few steps above digital silence
    for (auto& sample : noise)
        sample = static_cast<std::int16_t>(static_cast<int>(random() % 7) - 3);
    const double alone = SpeechTestData::wordErrorRate(
        {sentence}, {SpeechTestData::recognise(*freshRecogniser(), spoken)});

    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "finished");
        const auto recogniser = freshRecogniser();
        if (cancelled) {
            recogniser->begin({}, [](QString) {});
            recogniser->feed(noise);
            recogniser->cancel();
        } else {
            EXPECT_EQ(SpeechTestData::recognise(*recogniser, noise), QString());
        }
        const QString text = SpeechTestData::recognise(*recogniser, spoken);
        EXPECT_LE(SpeechTestData::wordErrorRate({sentence}, {text}), alone + 10.0)
            << text.toStdString();
    }
}

// Long speech is decoded in pieces split at the short pauses between sentences, so that the
// final pass at the end covers only the last piece; it is heard as well as the sentences apart.
TEST(SpeechRecogniser, LongSpeechIsSplitAtShortPauses) {
    const QStringList sentences = {generalSentences[0], generalSentences[3], generalSentences[4]};
    std::vector<std::vector<std::int16_t>> spoken;
    std::vector<std::int16_t> audio;
    for (const QString& sentence : sentences) {
        spoken.push_back(SpeechTestData::synthesise(sentence)); // 0.3 s of quiet around
        audio.insert(audio.end(), spoken.back().begin(), spoken.back().end());
    }
    const auto recogniser = freshRecogniser();
    const QStringList apart = plainWords(recogniseAll(*recogniser, spoken, {}));
    const QString text = SpeechTestData::recognise(*recogniser, audio);
    EXPECT_GE(text.count(u'\n'), 1) << text.toStdString();
    EXPECT_LE(
        SpeechTestData::wordErrorRate({sentences.join(u' ')}, {QString(text).replace(u'\n', u' ')}),
        SpeechTestData::wordErrorRate(sentences, apart) + 10.0)
        << text.toStdString() << "\n"
        << apart.join(u'|').toStdString();
}

// A new install, or a microphone Parlo has not heard: the first dictation of every recording set
// is heard about as well as the same recordings once the decoder has settled on that set.
TEST(SpeechRecogniser, TheFirstDictationOnAnUnheardMicrophoneIsHeardLikeTheLaterOnes) {
    const struct {
        const char* set;
        std::vector<SpeechTestData::Utterance> recordings;
    } sets[] = {{"librivox", SpeechTestData::librivox()},
                {"cards", SpeechTestData::cards()},
                {"espeak", SpeechTestData::espeak()}};
    for (const auto& [set, recordings] : sets) {
        ASSERT_FALSE(recordings.empty()) << set;
        QStringList references, firsts, later;
        const auto settled = freshRecogniser();
        for (const auto& recording : recordings) {
            references << recording.reference;
            later << SpeechTestData::recognise(*settled, recording.samples);
        }
        for (const auto& recording : recordings)
            firsts << SpeechTestData::recognise(*freshRecogniser(), recording.samples);
        EXPECT_LE(SpeechTestData::wordErrorRate(references, firsts),
                  SpeechTestData::wordErrorRate(references, later) + 3.0)
            << set << "\n"
            << firsts.join(u'|').toStdString() << "\n"
            << later.join(u'|').toStdString();
    }
}

namespace {

// Returns once the recogniser has done all asked of it so far, including keeping the mean that
// follows a finished utterance.
void settle(SpeechRecogniser& recogniser) {
    std::promise<QString> started;
    recogniser.begin({}, [&](QString error) { started.set_value(error); });
    started.get_future().get();
    recogniser.cancel();
}

} // namespace

// A headset and a laptop microphone sound different: each keeps its own mean, and a
// microphone not heard yet starts where an unheard one starts, not from the other's mean.
TEST(SpeechRecogniser, EachMicrophoneKeepsItsOwnMean) {
    QTemporaryDir folder;
    const QString headset = folder.filePath(QStringLiteral("headset.cepstral-mean"));
    const QString laptop = folder.filePath(QStringLiteral("laptop.cepstral-mean"));
    const auto cards = SpeechTestData::cards();
    const auto librivox = SpeechTestData::librivox();
    ASSERT_FALSE(cards.empty());
    ASSERT_FALSE(librivox.empty());

    SpeechRecogniser recogniser(*LanguagePack::systemEnglish(), headset);
    for (const auto& recording : librivox)
        SpeechTestData::recognise(recogniser, recording.samples);
    settle(recogniser);
    const auto headsetMean = CepstralMeanFile::read(headset, 13);
    ASSERT_TRUE(headsetMean);

    // The switch is told after the utterance began, before its audio, as the capture does.
    std::promise<QString> started;
    recogniser.begin({}, [&](QString error) { started.set_value(error); });
    started.get_future().get();
    recogniser.useMeanFile(laptop);
    recogniser.feed(cards.front().samples);
    std::promise<QString> finished;
    recogniser.finish([&](QString text) { finished.set_value(text); });
    const QString heard = finished.get_future().get();
    settle(recogniser);
    EXPECT_EQ(heard, cards.front().reference);
    EXPECT_EQ(CepstralMeanFile::read(headset, 13), headsetMean) << "the headset's mean is kept";
    const auto laptopMean = CepstralMeanFile::read(laptop, 13);
    ASSERT_TRUE(laptopMean);
    EXPECT_NE(laptopMean, headsetMean);

    SpeechRecogniser unheard(*LanguagePack::systemEnglish(),
                             folder.filePath(QStringLiteral("new.cepstral-mean")));
    recogniser.useMeanFile(folder.filePath(QStringLiteral("other.cepstral-mean")));
    EXPECT_EQ(SpeechTestData::recognise(recogniser, cards.front().samples),
              SpeechTestData::recognise(unheard, cards.front().samples))
        << "an unheard microphone starts the same way in a fresh recogniser and a used one";
}
