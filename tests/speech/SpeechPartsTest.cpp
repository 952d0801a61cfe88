/*
 * Checks the small parts behind speech input one at a time, with no sound server running and no
 * recogniser loaded. The signal tests feed synthetic samples whose right answer can be worked out
 * by hand, the queue test puts real threads under load, and the file test works inside a temporary
 * folder. Tests share no state, so they can run in any order or alone.
 */
#include "Parlo/speech/AudioLevel.h"
#include "Parlo/speech/CepstralMeanFile.h"
#include "Parlo/speech/IpaToCmuPhones.h"
#include "Parlo/speech/LinkedQueue.h"
#include "Parlo/speech/QuietRun.h"
#include "Parlo/speech/Resampler.h"
#include "Parlo/speech/SpeechAnalyzerInput.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>
#include <vector>

using namespace Parlo;

// Stress marks, length marks and the spaces between words leave no trace in the result, while
// sounds written with two letters must be matched as a pair: dʒ gives JH and oʊ gives OW, not a
// phone for each letter. The last case holds nothing but marks and so maps to no phones.
TEST(IpaToCmuPhones, MapsEspeakTranscriptions) {
    const struct {
        const char* ipa;
        const char* phones;
    } cases[] = {
        {"ɡɹæfˈɑːnə", "G R AE F AA N AH"},
        {"kjˈuːbɚnˌiːts", "K Y UW B ER N IY T S"},
        {"ˈɛndʒɪn ˌɛks", "EH N JH IH N EH K S"},
        {"tˈɛɹɐfˌɔːɹm", "T EH R AH F AO R M"},
        {"dʒˈæŋɡoʊ", "JH AE NG G OW"},
        {"θˈɪŋk ðˈɛɹ", "TH IH NG K DH EH R"},
        {"", ""},
        {"ˈˌː", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IpaToCmuPhones::map(QString::fromUtf8(c.ipa)).toStdString(), c.phones) << c.ipa;
}

TEST(AudioLevel, FollowsTheRmsOfTheFirstChannel) {
    std::vector<float> silence(4410 * 2, 0.0f);
    EXPECT_EQ(audioLevel(silence.data(), 4410, 2), 0.0f);
    // Interleaved stereo: even indexes are the first channel, swinging between -1 and 1 from frame
    // to frame, and odd indexes are a silent second channel. Averaging both channels into the RMS
    // would give about 0.71, and a plain mean would give 0, so only the first channel's RMS
    // reaches 1.
    std::vector<float> full(4410 * 2);
    for (std::size_t i = 0; i < full.size(); ++i)
        full[i] = (i % 2 == 0) ? ((i / 2) % 2 ? 1.0f : -1.0f) : 0.0f;
    EXPECT_EQ(audioLevel(full.data(), 4410, 2), 1.0f);
    // An amplitude of 1/32 is about 30 dB below full scale and must land in the middle of the
    // range, so the level does not grow linearly with amplitude.
    std::vector<float> half(1000, 1.0f / 32.0f);
    EXPECT_NEAR(audioLevel(half.data(), 1000, 1), 0.5f, 1e-5f);
    EXPECT_EQ(audioLevel(nullptr, 0, 1), 0.0f);
}

TEST(Resampler, ConvertsRateAndChannelsAcrossBuffers) {
    for (const int rate : {48000, 44100, 16000, 8000}) {
        Resampler resampler(rate, 2);
        std::vector<std::int16_t> output;
        const std::size_t frames = static_cast<std::size_t>(rate) / 10;
        for (int buffer = 0; buffer < 20; ++buffer) {
            std::vector<float> input(frames * 2);
            for (std::size_t i = 0; i < frames; ++i) {
                // The time runs on across buffers, so the sine has no jump where one buffer ends
                // and the next begins; an error there comes from the resampler losing its position
                // between calls.
                const double t = static_cast<double>(buffer * frames + i) / rate;
                input[2 * i] = input[2 * i + 1] =
                    static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * t));
            }
            const auto part = resampler.process(input.data(), frames);
            output.insert(output.end(), part.begin(), part.end());
        }
        // Twenty buffers of a tenth of a second are 2 s, which is 32000 samples at 16 kHz whatever
        // the input rate. The slack of 3 covers rounding at the ends, not a sample lost per
        // buffer, which would add up to 20.
        EXPECT_NEAR(static_cast<double>(output.size()), 32000.0, 3.0) << rate;
        double worst = 0;
        // The first and last 100 samples are left out so that edge effects do not count. In
        // between, the limit of about 3277 tolerates a delay of one output sample, which shifts
        // this sine by at most about 2830, but not of two, which gives about 5630.
        for (std::size_t i = 100; i + 100 < output.size(); ++i) {
            const double expected = 0.5 * 32767 * std::sin(2 * M_PI * 440 * i / 16000.0);
            worst = std::max(worst, std::abs(output[i] - expected));
        }
        EXPECT_LT(worst, 0.1 * 32767) << rate;
    }
}

TEST(LinkedQueue, DeliversEveryItemOfEveryProducerInOrder) {
    LinkedQueue<std::vector<int>> queue;
    constexpr int perProducer = 20000;
    std::vector<std::thread> producers;
    for (int p = 0; p < 3; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i)
                queue.push({p, i});
        });
    // The next number expected from each producer. Items of different producers may interleave
    // freely, but within one producer a lost, repeated or reordered item breaks the count.
    std::vector<int> next(3, 0);
    for (int received = 0; received < 3 * perProducer; ++received) {
        const auto item = queue.pop();
        ASSERT_EQ(item[1], next[item[0]]++);
    }
    for (auto& producer : producers)
        producer.join();
    EXPECT_FALSE(queue.tryPop());
}

TEST(CepstralMeanFile, ReadsBackOnlyTheExpectedCountOfBoundedNumbers) {
    QTemporaryDir folder;
    // The speech folder does not exist yet, so write has to create it as well as the file.
    const QString path = folder.filePath(QStringLiteral("speech/en-US.cepstral-mean"));
    EXPECT_FALSE(CepstralMeanFile::read(path, 3)) << "no file";
    CepstralMeanFile::write(path, {52.5f, -3.25f, 0.0f});
    EXPECT_EQ(CepstralMeanFile::read(path, 3), (std::vector<float>{52.5f, -3.25f, 0.0f}));
    // The count must match exactly and the numbers must be finite and bounded: 199 passes in both
    // signs while 200.5 does not. A final line feed is optional.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"1 2 3\n", true},    {"1 2\n", false},     {"1 2 3 4\n", false},
        {"1 nan 3\n", false}, {"1 inf 3\n", false}, {"1 2 200.5\n", false},
        {"1 two 3\n", false}, {"", false},          {"-199 0 199", true},
    };
    for (const auto& test : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(test.text);
        file.close();
        EXPECT_EQ(CepstralMeanFile::read(path, 3).has_value(), test.valid) << test.text;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Three valid numbers padded to 605 bytes: the size alone must get the file refused.
    file.write("1 2 3" + QByteArray(600, ' '));
    file.close();
    EXPECT_FALSE(CepstralMeanFile::read(path, 3)) << "oversized";
}

TEST(QuietRun, CountsQuietFramesSinceTheLastLoudOne) {
    QuietRun run;
    // 150 is about 34 dB below 8000, so the gap is quiet after loud speech although it lies above
    // the fixed floor.
    const std::vector<std::int16_t> loud(1600, 8000), faint(1600, 40), gap(800, 150);
    run.add(loud);
    EXPECT_EQ(run.samples(), 0u);
    run.add(faint);
    EXPECT_EQ(run.samples(), 1600u);
    run.add(gap); // 30 dB under the loudest frame is quiet even above the floor
    EXPECT_EQ(run.samples(), 2400u);
    run.add(loud);
    EXPECT_EQ(run.samples(), 0u);
    // Resetting must also forget the loudest frame. If 8000 were still remembered, the gap below
    // would count as 800 quiet samples.
    run.reset();
    run.add(gap); // nothing loud heard yet: only the floor counts
    EXPECT_EQ(run.samples(), 0u);
}

TEST(SpeechAnalyzerInput, KeepsTheMeanOnlyUnderAPlainLanguageTag) {
    EXPECT_TRUE(SpeechAnalyzerInput::meanFileFor(QStringLiteral("en-US"))
                    .endsWith(QStringLiteral("/parlo/speech/en-US.cepstral-mean")));
    // The tag becomes part of a file name, so separators, dots, spaces and dangling hyphens give
    // an empty path. The trailing line feed is listed because a pattern ending in $ would still
    // match it.
    for (const char* tag : {"", "../en-US", "en/US", "en US", "en-", "-en", "en..US", "en-US\n"})
        EXPECT_EQ(SpeechAnalyzerInput::meanFileFor(QString::fromUtf8(tag)), QString()) << tag;
}
