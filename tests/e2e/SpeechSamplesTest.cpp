/*
 * Checks the speech samples that tests play: a synthesised sentence must have a normalised
 * transcript and a plausible length and format, joining samples must add up both sound and text,
 * and the ready-made recordings must be readable with clean transcripts. Generated files live in a
 * temporary folder that goes away with the test.
 */
#include "bench/SpeechSamples.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ParloBench;

TEST(SpeechSamplesTest, SynthesisedSentenceIsSixteenKilohertzMonoSpeech) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SpeechSample sample = SpeechSamples::synthesize(
        QStringLiteral("Please type this sentence"), dir.filePath(QStringLiteral("s.wav")));
    EXPECT_EQ(sample.transcript, QStringLiteral("please type this sentence"));
    const int ms = SpeechSamples::durationMilliseconds(sample.wavPath);
    EXPECT_GT(ms, 800);
    EXPECT_LT(ms, 4000);
    // 44-byte header + 2 bytes per sample at 16 kHz.
    EXPECT_NEAR(QFileInfo(sample.wavPath).size(), 44 + ms * 32, 200);

    const SpeechSample twice =
        SpeechSamples::concatenate({sample, sample}, dir.filePath(QStringLiteral("twice.wav")));
    EXPECT_EQ(twice.transcript,
              QStringLiteral("please type this sentence please type this sentence"));
    // Doubling a whole-millisecond length doubles its rounding error, hence the 2 ms of slack; a
    // pause inserted between the parts would exceed it.
    EXPECT_NEAR(SpeechSamples::durationMilliseconds(twice.wavPath), 2 * ms, 2);
}

TEST(SpeechSamplesTest, PocketsphinxRecordingsComeWithTheirTranscripts) {
    const QList<SpeechSample> samples = SpeechSamples::recordings();
    // Stops the test on a wrong count, because the fixed positions read below must exist.
    ASSERT_EQ(samples.size(), 10);
    for (const SpeechSample& sample : samples) {
        EXPECT_TRUE(QFileInfo(sample.wavPath).isReadable()) << sample.wavPath.toStdString();
        EXPECT_FALSE(sample.transcript.isEmpty()) << sample.wavPath.toStdString();
        EXPECT_FALSE(sample.transcript.contains(QLatin1Char('<')))
            << sample.transcript.toStdString();
    }
    EXPECT_EQ(samples.at(1).transcript, QStringLiteral("he was not an ill disposed young man"));
    EXPECT_EQ(samples.at(5).transcript, QStringLiteral("ten of clubs"));
}
