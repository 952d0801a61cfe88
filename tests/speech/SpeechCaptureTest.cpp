#include "Parlo/speech/LinkedQueue.h"
#include "Parlo/speech/PulseCapture.h"
#include "Parlo/speech/SpeechAnalyzerInput.h"
#include "ParloCore/dictation/ServiceError.h"
#include "SpeechTestData.h"
#include "support/AwaitTask.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Parlo;

namespace {

// A private PulseAudio whose default source is the monitor of a null sink named "mic": what
// is played into "mic" is what the speech input records.
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        QDir(dir_.path()).mkpath(QStringLiteral("run"));
        QDir(dir_.path()).mkpath(QStringLiteral("home"));
        QFile script(dir_.filePath(QStringLiteral("default.pa")));
        script.open(QIODevice::WriteOnly);
        script.write("load-module module-native-protocol-unix\n"
                     "load-module module-null-sink sink_name=mic\n"
                     "set-default-source mic.monitor\n");
        script.close();
        qputenv("XDG_RUNTIME_DIR", dir_.filePath(QStringLiteral("run")).toUtf8());
        qputenv("HOME", dir_.filePath(QStringLiteral("home")).toUtf8());
        // We may run as root: --system=no keeps it a per-user server all the same.
        server_.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                       QStringLiteral("--system=no"), QStringLiteral("-F"), script.fileName()});
        for (int attempt = 0; attempt < 50 && !ready(); ++attempt)
            QThread::msleep(100);
    }
    ~PrivateSoundServer() {
        server_.terminate();
        server_.waitForFinished(3000);
    }
    bool ready() const {
        return QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("info")}) == 0;
    }
    void play(const QString& wav) const {
        QProcess::execute(QStringLiteral("paplay"), {QStringLiteral("--device=mic"), wav});
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QProcess server_;
};

const QString recording = QStringLiteral(
    "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0880.wav");

class SpeechCapture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<PrivateSoundServer>();
        input = std::make_unique<SpeechAnalyzerInput>([] { return QStringLiteral("en-US"); });
    }
    static void TearDownTestSuite() {
        input.reset();
        server.reset();
    }
    void SetUp() override { ASSERT_TRUE(server->ready()) << "pulseaudio did not start"; }

    static std::unique_ptr<PrivateSoundServer> server;
    static std::unique_ptr<SpeechAnalyzerInput> input;
};
std::unique_ptr<PrivateSoundServer> SpeechCapture::server;
std::unique_ptr<SpeechAnalyzerInput> SpeechCapture::input;

} // namespace

TEST_F(SpeechCapture, TranscribesWhatTheMicrophoneHears) {
    auto levels = std::make_shared<LinkedQueue<float>>();
    auto start = input->startListening({}, [levels](float level) { levels->push(level); });
    QCoro::waitFor(start);
    server->play(recording);
    auto stop = input->stopListening();
    const QString transcript = QCoro::waitFor(stop);
    EXPECT_TRUE(transcript.startsWith(u'H')) << transcript.toStdString();
    EXPECT_LE(SpeechTestData::wordErrorRate(
                  {QStringLiteral("he was not an ill disposed young man")}, {transcript}),
              40.0)
        << transcript.toStdString();
    int count = 0;
    while (auto level = levels->tryPop()) {
        EXPECT_GE(*level, 0.0f);
        EXPECT_LE(*level, 1.0f);
        ++count;
    }
    EXPECT_GT(count, 10);
}

// Speech from the press to the release reaches the recogniser: playback starts as soon as
// listening was asked for, and the release comes right after the last word, without the
// recording's quiet tail.
TEST_F(SpeechCapture, KeepsTheFirstAndLastWordsRightAtPressAndRelease) {
    const QString clipped = server->path(QStringLiteral("clipped.wav"));
    QProcess::execute(QStringLiteral("sox"),
                      {recording, clipped, QStringLiteral("reverse"), QStringLiteral("silence"),
                       QStringLiteral("1"), QStringLiteral("0.005"), QStringLiteral("0.5%"),
                       QStringLiteral("reverse")});
    auto start = input->startListening({}, {});
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("--device=mic"), clipped});
    QCoro::waitFor(start);
    player.waitForFinished(10000);
    auto stop = input->stopListening();
    const QStringList words = QCoro::waitFor(stop).toLower().remove(u'.').split(u' ');
    EXPECT_EQ(words.value(0), QStringLiteral("he")) << words.join(u' ').toStdString();
    EXPECT_EQ(words.value(words.size() - 1), QStringLiteral("man"))
        << words.join(u' ').toStdString();
}

// Finishing right after playback ended hands over the end of the tone and the quiet after it,
// then reports that it is done; nothing is handed over after that.
TEST_F(SpeechCapture, FinishingHandsOverTheEndOfWhatWasPlayed) {
    const QString tone = server->path(QStringLiteral("tone.wav"));
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                       QStringLiteral("-c"), QStringLiteral("1"), tone, QStringLiteral("synth"),
                       QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440"),
                       QStringLiteral("vol"), QStringLiteral("0.5")});
    struct Heard {
        std::size_t frames = 0;
        std::optional<std::size_t> firstLoud;
        std::size_t lastLoud = 0;
        int rate = 0;
    } heard; // written on the sound server's thread until `finish` completes
    PulseCapture capture;
    std::promise<QString> started;
    capture.start(
        [&heard](const float* samples, std::size_t frames, int channels, int rate) {
            heard.rate = rate;
            for (std::size_t frame = 0; frame < frames; ++frame, ++heard.frames)
                if (std::abs(samples[frame * channels]) > 0.01f) {
                    heard.firstLoud = heard.firstLoud.value_or(heard.frames);
                    heard.lastLoud = heard.frames;
                }
        },
        [&started](QString error) { started.set_value(error); });
    ASSERT_EQ(started.get_future().get(), QString());
    server->play(tone);
    std::promise<void> drained;
    capture.finish([&drained] { drained.set_value(); });
    drained.get_future().get();
    const std::size_t framesAtEnd = heard.frames;
    QThread::msleep(200);
    capture.stop();
    EXPECT_EQ(heard.frames, framesAtEnd);
    ASSERT_TRUE(heard.firstLoud);
    // The monitor of an idle sink drops the very start of what is played first, so only most of
    // the tone's second is required; its end must be there, followed by quiet.
    EXPECT_GE(heard.lastLoud - *heard.firstLoud, static_cast<std::size_t>(heard.rate * 8 / 10));
    EXPECT_GE(heard.frames - heard.lastLoud, static_cast<std::size_t>(heard.rate / 100));
}

// A release that comes while the stream is still opening stops the capture: whoever waits
// for the start is told it failed instead of waiting for ever.
TEST_F(SpeechCapture, StoppingBeforeTheStreamRunsEndsTheWaitForTheStart) {
    PulseCapture capture;
    std::promise<QString> started;
    capture.start([](const float*, std::size_t, int, int) {},
                  [&started](QString error) { started.set_value(error); });
    capture.stop();
    // Ready with an error, or with none when the stream was quicker than the stop.
    EXPECT_EQ(started.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST_F(SpeechCapture, LevelsAreZeroForSilenceAndOneAtFullScale) {
    const QString full = server->path(QStringLiteral("full.wav"));
    QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                       QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                       QStringLiteral("16"), full, QStringLiteral("synth"), QStringLiteral("1"),
                       QStringLiteral("square"), QStringLiteral("440")});
    auto levels = std::make_shared<LinkedQueue<float>>();
    auto start = input->startListening({}, [levels](float level) { levels->push(level); });
    QCoro::waitFor(start);
    QThread::msleep(400);
    server->play(full);
    auto cancel = input->cancelListening();
    QCoro::waitFor(cancel);
    float lowest = 1.0f;
    float highest = 0.0f;
    while (auto level = levels->tryPop()) {
        lowest = std::min(lowest, *level);
        highest = std::max(highest, *level);
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 1.0f);
}

TEST_F(SpeechCapture, CancelDiscardsEverything) {
    auto start = input->startListening({}, {});
    QCoro::waitFor(start);
    server->play(recording);
    auto cancel = input->cancelListening();
    QCoro::waitFor(cancel);
    auto stop = input->stopListening();
    EXPECT_EQ(QCoro::waitFor(stop), QString());
}

TEST_F(SpeechCapture, StartWithoutSoundServerFailsAndLeavesEverythingIdle) {
    QTemporaryDir empty;
    qputenv("PULSE_SERVER", "unix:" + empty.filePath(QStringLiteral("none")).toUtf8());
    auto start = input->startListening({}, {});
    try {
        awaitOrThrow(start);
        ADD_FAILURE() << "started without a sound server";
    } catch (const ParloCore::ServiceError& error) {
        EXPECT_FALSE(error.description().isEmpty());
    }
    qunsetenv("PULSE_SERVER");
    auto cancel = input->cancelListening();
    QCoro::waitFor(cancel);
    auto stop = input->stopListening();
    EXPECT_EQ(QCoro::waitFor(stop), QString());
    // And the next dictation works.
    auto again = input->startListening({}, {});
    QCoro::waitFor(again);
    auto cancelAgain = input->cancelListening();
    QCoro::waitFor(cancelAgain);
}

TEST(SpeechAnalyzerInput, MissingLanguageFailsBeforeCapture) {
    SpeechAnalyzerInput input([] { return QStringLiteral("de-DE"); });
    auto start = input.startListening({}, {});
    try {
        awaitOrThrow(start);
        ADD_FAILURE() << "started without the language";
    } catch (const ParloCore::ServiceError& error) {
        EXPECT_EQ(error.description().toStdString(),
                  "The German (Germany) speech language isn't installed. Open Parlo from the tray "
                  "→ Setup → Language → Download.");
    }
}
