#include "Parlo/speech/RecognitionSettings.h"
#include "Parlo/speech/WavEncoding.h"
#include "Parlo/speech/WhisperClient.h"
#include "Parlo/speech/WhisperProtocol.h"
#include "ParloCore/dictation/AccurateTranscript.h"
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/dictation/SystemClock.h"
#include "support/StandInWhisperServer.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

using namespace std::chrono_literals;
using Parlo::WhisperClient;
using ParloCore::AccurateTranscript;
using ParloTesting::StandInWhisperServer;

namespace {

// What a transcription came to: the text, or the failure's description.
struct Outcome {
    // Empty when the transcription failed, which keeps a failure apart from a transcription that
    // came to an empty text.
    std::optional<QString> text;
    QString failure;
};

// A sawtooth that repeats after 64 samples and runs from -8192 to 63 * 256 - 8192 = 7936, so it
// stays well inside 16 bits. The same length gives the same bytes each time, which lets a test
// compare an upload with a second call. The default of 16000 samples is one second.
QByteArray speechWav(std::size_t samples = 16000) {
    std::vector<std::int16_t> audio(samples);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<std::int16_t>((i % 64) * 256 - 8192);
    return Parlo::WavEncoding::encode(audio);
}

// The coroutine refers to `client`, `terms` and the lambda's own captures. That holds because
// `run` is a named local and waitFor() doesn't return before the coroutine has ended; returning
// the task instead would leave it with dangling references.
Outcome transcribe(WhisperClient& client, const QStringList& terms = {}) {
    auto run = [&]() -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            // Awaited on a statement of its own: GCC 12 frees the result early when the await
            // sits inside a braced initialiser.
            QString text = co_await client.transcribe(speechWav(), QStringLiteral("en-US"), terms);
            outcome.text = text;
        } catch (const ParloCore::ServiceError& error) {
            // Caught inside the coroutine, so a service failure becomes an ordinary outcome.
            // Another kind of exception leaves through waitFor() and fails the test.
            outcome.failure = error.description();
        }
        co_return outcome;
    };
    return QCoro::waitFor(run());
}

// Runs an event loop instead of sleeping, because Qt delivers network replies and timers on this
// thread only while its loop runs.
void spin(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits for one refresh before handing the client out, so tests can look at answers() and model()
// straight away. The server has to be running by then; tests of a lost server stop it afterwards.
std::unique_ptr<WhisperClient> clientFor(const StandInWhisperServer& server) {
    auto client = std::make_unique<WhisperClient>(server.baseUrl());
    QCoro::waitFor(client->refresh());
    return client;
}

} // namespace

TEST(WavEncodingTest, WritesSixteenKilohertzMonoPcm) {
    const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768};
    const QByteArray wav = Parlo::WavEncoding::encode(samples);
    const auto format = StandInWhisperServer::wavFormat(wav);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->channels, 1);
    EXPECT_EQ(format->sampleRate, 16000);
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_EQ(format->samples, 5);
    // The samples begin after a 44-byte header, low byte first: 0 and 1 give 00 00 01 00. The
    // fifth sample, -32768, lies at 44 + 4 * 2 = 52 and gives 00 80. The lengths are passed
    // explicitly because the literals contain zero bytes, at which QByteArray would otherwise
    // stop.
    EXPECT_EQ(wav.mid(44, 4), QByteArray("\x00\x00\x01\x00", 4));
    EXPECT_EQ(wav.mid(52, 2), QByteArray("\x00\x80", 2));
}

TEST(WhisperClientTest, PostsOneFormPerSegmentAndReadsTheText) {
    StandInWhisperServer server;
    // An answer is its text, the delay before it is sent and the HTTP status. The space in front
    // of the text is there to be trimmed.
    server.answerInOrder({{QStringLiteral(" Deploy it to Kubernetes."), 0ms, 200}});
    auto client = clientFor(server);
    EXPECT_TRUE(client->answers());
    EXPECT_EQ(client->model(), QStringLiteral("whisper-small.en"));

    const Outcome outcome =
        transcribe(*client, {QStringLiteral("Kubernetes"), QStringLiteral("Parlo")});
    EXPECT_EQ(outcome.text, QStringLiteral("Deploy it to Kubernetes."));
    ASSERT_EQ(server.uploads().size(), 1u);
    const auto& upload = server.uploads().front();
    EXPECT_EQ(upload.path, "/v1/audio/transcriptions");
    EXPECT_EQ(upload.fields.value("model"), "whisper-small.en");
    // The client was given en-US, but the form carries the bare language code. The terms arrive as
    // one prompt, joined by a comma and a space.
    EXPECT_EQ(upload.fields.value("language"), "en");
    EXPECT_EQ(upload.fields.value("prompt"), "Kubernetes, Parlo");
    EXPECT_EQ(upload.fields.value("response_format"), "json");
    EXPECT_EQ(upload.wav, speechWav());
}

TEST(WhisperClientTest, UsesWhisperCppsOwnPathWhenThatIsWhatAnswers) {
    StandInWhisperServer server(StandInWhisperServer::Flavour::whisperCpp);
    // A fallback answer serves both transcriptions below, where answerInOrder() would need one
    // entry for each.
    server.setFallbackAnswer({QStringLiteral("Hello there."), 0ms, 200});
    auto client = clientFor(server);
    EXPECT_TRUE(client->answers());
    EXPECT_EQ(client->model(), QString());

    EXPECT_EQ(transcribe(*client).text, QStringLiteral("Hello there."));
    EXPECT_EQ(transcribe(*client).text, QStringLiteral("Hello there."));
    ASSERT_EQ(server.uploads().size(), 2u);
    EXPECT_EQ(server.uploads()[0].path, "/inference");
    EXPECT_EQ(server.uploads()[1].path, "/inference");
    // Without terms the field is left out of the form altogether, not sent empty.
    EXPECT_FALSE(server.uploads()[0].fields.contains("prompt"));
}

TEST(WhisperClientTest, FailuresAreReportedAndTheTextIsCleaned) {
    {
        StandInWhisperServer server;
        server.answerInOrder({{QString(), 0ms, 500}});
        auto client = clientFor(server);
        EXPECT_EQ(transcribe(*client).failure,
                  QStringLiteral("The Whisper server answered with status 500."));
    }
    {
        StandInWhisperServer server;
        auto client = clientFor(server);
        // Stopped after the refresh, so the client still takes the server to be there. The failed
        // upload itself has to turn answers() to false.
        server.stop();
        const Outcome outcome = transcribe(*client);
        EXPECT_FALSE(outcome.text);
        EXPECT_TRUE(
            outcome.failure.startsWith(QStringLiteral("The Whisper server isn't answering")))
            << outcome.failure.toStdString();
        EXPECT_FALSE(client->answers());
    }
    {
        StandInWhisperServer server;
        // 300 * 1024 = 307,200 letters go over the client's limit for an answer. The second answer
        // shows that the same client goes on working after that refusal. In it the run of carriage
        // return, line feed and tab becomes a single space, and the escape character becomes one
        // too, which leaves its "[2J" as plain text.
        server.answerInOrder({{QString(300 * 1024, u'a'), 0ms, 200},
                              {QStringLiteral("one\ntwo\r\n\tthree\x1b[2J"), 0ms, 200}});
        auto client = clientFor(server);
        EXPECT_EQ(transcribe(*client).failure,
                  QStringLiteral("The Whisper server's answer is too large."));
        // Line breaks and control characters never reach the typist.
        EXPECT_EQ(transcribe(*client).text, QStringLiteral("one two three [2J"));
    }
}

// Square brackets and round ones are treated differently. A bracketed note goes even from the
// middle of a sentence, along with the extra space, while text in round brackets goes only when
// nothing but notes and punctuation would be left, since people do dictate asides such as
// "(maybe)".
TEST(WhisperProtocolTest, NotesOfSoundsThatAreNotSpeechAreNotTyped) {
    struct Case {
        const char* text;
        const char* typed;
    };
    // A bracket attached to a word, as in "item[3]", is kept, and so is one that never closes.
    // "[this]" goes although it names no sound, so the rule looks at the form and not at a list of
    // words.
    const std::vector<Case> cases{
        {"[BLANK_AUDIO]", ""},
        {" (silence)", ""},
        {"[MUSIC]", ""},
        {"[ Inaudible ]", ""},
        {"[MUSIC] (applause).", ""},
        {"[MUSIC] Hello there.", "Hello there."},
        {"Hello there. [BLANK_AUDIO]", "Hello there."},
        {"Send it [ Inaudible ] to Anna.", "Send it to Anna."},
        {"Call me (maybe) tomorrow.", "Call me (maybe) tomorrow."},
        {"It costs (about) ten euros (roughly)", "It costs (about) ten euros (roughly)"},
        {"Read item[3] aloud.", "Read item[3] aloud."},
        {"Keep [this] and that", "Keep and that"},
        {"[unclosed text", "[unclosed text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Building the reply with QJsonDocument takes care of the escaping, so a new case can hold
        // quotes or backslashes.
        const QByteArray reply =
            QJsonDocument(QJsonObject{{QStringLiteral("text"), QString::fromUtf8(c.text)}})
                .toJson();
        EXPECT_EQ(Parlo::WhisperProtocol::transcriptionText(reply), QString::fromUtf8(c.typed));
    }
}

TEST(WhisperProtocolTest, ThePromptKeepsTheTermsThatFitInWhispersPromptWindow) {
    using Parlo::WhisperProtocol::estimatedTokens;
    using Parlo::WhisperProtocol::promptFor;
    using Parlo::WhisperProtocol::promptTokens;
    EXPECT_EQ(estimatedTokens(QStringLiteral("Parlo")), 3);
    EXPECT_EQ(estimatedTokens(QStringLiteral(", ")), 2);
    EXPECT_EQ(estimatedTokens(QString::fromUtf8("日本")), 6) << "one per byte";

    // The 500 letters come first on purpose: if the first term that doesn't fit ended the prompt,
    // it would come out empty. The thousand short terms after it are far more than the window
    // holds, so the end of the list, Term999, has to be missing.
    QStringList terms{QString(500, u'x'), QStringLiteral("Kubernetes")};
    for (int i = 0; i < 1000; ++i)
        terms.append(QStringLiteral("Term%1").arg(i));
    const QString prompt = promptFor(terms);
    EXPECT_LE(estimatedTokens(prompt), promptTokens);
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Kubernetes, Term0, Term1, ")))
        << "a term too long for the window leaves room for the rest";
    EXPECT_FALSE(prompt.contains(QStringLiteral("Term999")));
    EXPECT_EQ(promptFor({}), QString());
}

TEST(WhisperClientTest, ServerThatIsNotThereDoesNotAnswer) {
    StandInWhisperServer server;
    // Taking the address from a server that is then stopped gives a port on which nothing listens
    // any more.
    const QUrl address = server.baseUrl();
    server.stop();
    WhisperClient client(address);
    QCoro::waitFor(client.refresh());
    EXPECT_FALSE(client.answers());
    const QUrl remote(QStringLiteral("http://192.168.1.20:8080"));
    // An address on another computer is refused by the constructor, before a request could send
    // speech there.
    EXPECT_THROW(WhisperClient{remote}, std::invalid_argument);
}

// The server is declared before the client because the client's initialiser connects to it, and
// members are built in the order of their declaration. They are destroyed in reverse, so the
// client goes before the server and the clock.
class AccurateTranscriptTest : public ::testing::Test {
protected:
    StandInWhisperServer server;
    std::unique_ptr<WhisperClient> client = clientFor(server);
    ParloCore::SystemClock clock;

    // Segments are sent at once over parallel connections and reach the server in any order;
    // each segment has a length of its own, by which the server picks its answer.
    static std::size_t segmentSamples(std::size_t index) { return 16000 + 160 * index; }

    // Ties answer i to the upload of segment i by its length: 16000 samples for the first, 16160
    // for the second, 16320 for the third. dictate() builds its audio with the same function, so
    // both sides have to keep using segmentSamples().
    void answerSegments(const std::vector<StandInWhisperServer::Answer>& answers) {
        for (std::size_t i = 0; i < answers.size(); ++i)
            server.answerUploadOfLength(static_cast<qsizetype>(segmentSamples(i)), answers[i]);
    }

    // Plays a whole dictation: one segment per instant text, all added before finish() waits for
    // the server for at most `bound`. A case that needs a slow answer sets a delay longer than
    // that.
    AccurateTranscript::Result dictate(const QStringList& instantTexts,
                                       std::chrono::milliseconds bound = 2000ms) {
        AccurateTranscript transcript(*client, clock, QStringLiteral("en-US"),
                                      {QStringLiteral("Parlo")});
        for (qsizetype i = 0; i < instantTexts.size(); ++i)
            transcript.addSegment(speechWav(segmentSamples(static_cast<std::size_t>(i))),
                                  instantTexts[i]);
        return QCoro::waitFor(transcript.finish(bound));
    }
};

TEST_F(AccurateTranscriptTest, JoinsTheServersTextsInSegmentOrder) {
    // The second segment is answered first.
    answerSegments({{QStringLiteral("First part."), 300ms, 200},
                    {QStringLiteral(" Second part. "), 0ms, 200}});
    const auto result = dictate({QStringLiteral("First pat."), QStringLiteral("Second pat.")});
    EXPECT_EQ(result.text, QStringLiteral("First part. Second part."));
    EXPECT_FALSE(result.usedInstantText);
    // Either segment may be the first to arrive. The check of the prompt holds for both, as they
    // carry the same terms.
    ASSERT_EQ(server.uploads().size(), 2u);
    EXPECT_EQ(server.uploads()[0].fields.value("prompt"), "Parlo");
}

TEST_F(AccurateTranscriptTest, FallsBackSegmentBySegment) {
    struct Case {
        const char* name;
        std::vector<StandInWhisperServer::Answer> answers;
        QString expected;
    };
    // Instant texts are lower case and without a full stop, so the result shows where each part
    // came from. In the second case the last answer takes 3000 ms against a bound of 500 ms, and
    // just that segment falls back. One such segment is enough to set usedInstantText.
    const std::vector<Case> cases{
        {"failing middle segment",
         {{QStringLiteral("One."), 0ms, 200},
          {QString(), 0ms, 500},
          {QStringLiteral("Three."), 0ms, 200}},
         QStringLiteral("One. two Three.")},
        {"slow last segment",
         {{QStringLiteral("One."), 0ms, 200},
          {QStringLiteral("Two."), 0ms, 200},
          {QStringLiteral("Three."), 3000ms, 200}},
         QStringLiteral("One. Two. three")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerSegments(c.answers);
        const auto result =
            dictate({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}, 500ms);
        EXPECT_EQ(result.text, c.expected);
        EXPECT_TRUE(result.usedInstantText);
    }
}

TEST_F(AccurateTranscriptTest, AnswerAfterTheBoundChangesNothing) {
    server.answerInOrder({{QStringLiteral("Late words."), 400ms, 200}});
    AccurateTranscript transcript(*client, clock, QStringLiteral("en-US"), {});
    transcript.addSegment(speechWav(), QStringLiteral("instant words"));
    const auto result = QCoro::waitFor(transcript.finish(100ms));
    EXPECT_EQ(result.text, QStringLiteral("instant words"));
    // 100 ms of waiting and 600 ms of spinning go past the 400 ms delay, so the answer comes in
    // while the transcript still exists. The second finish() then has to repeat the first result,
    // not pick up the late words.
    spin(600ms); // the late answer arrives
    EXPECT_EQ(server.uploads().size(), 1u);
    const auto again = QCoro::waitFor(transcript.finish(100ms));
    EXPECT_EQ(again.text, QStringLiteral("instant words"));
    EXPECT_TRUE(again.usedInstantText);
}

TEST_F(AccurateTranscriptTest, ServerThatIsNotThereGivesTheInstantText) {
    // The fixture has already refreshed its client, so the loss is met while segments are being
    // sent. The instant texts are joined with a space, just like the server's.
    server.stop();
    const auto result = dictate({QStringLiteral("all"), QStringLiteral("on device")});
    EXPECT_EQ(result.text, QStringLiteral("all on device"));
    EXPECT_TRUE(result.usedInstantText);
}

TEST(RecognitionSettingsTest, KeepsOnlyAddressesOnThisComputer) {
    QTemporaryDir folder;
    // The file doesn't exist yet, so the first checks see the defaults. The settings object lives
    // in a block of its own, and the one read later can know the values only from the file.
    const QString file = folder.filePath(QStringLiteral("recognition.conf"));
    {
        Parlo::RecognitionSettings settings(file);
        EXPECT_FALSE(settings.accurate());
        EXPECT_EQ(settings.serverUrl(), QUrl(QStringLiteral("http://127.0.0.1:8080")));
        struct Case {
            const char* address;
            std::optional<const char*> url; // none: refused
        };
        // A missing port becomes 8080, a missing scheme becomes http, localhost becomes the
        // numeric address, and an empty text goes back to the default. Another scheme, another
        // computer, a path or a user name is refused.
        const std::vector<Case> cases{
            {"localhost:9000", "http://127.0.0.1:9000"},
            {"http://[::1]:8081/", "http://[::1]:8081"},
            {"127.0.0.1", "http://127.0.0.1:8080"},
            {"", "http://127.0.0.1:8080"},
            {"https://127.0.0.1:8080", std::nullopt},
            {"http://192.168.1.20:8080", std::nullopt},
            {"whisper.example.com:8080", std::nullopt},
            {"http://127.0.0.1:8080/v1", std::nullopt},
            {"http://user@127.0.0.1:8080", std::nullopt},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.address);
            // A refused address must leave the one accepted before it in force, so the expected
            // value is taken anew for each case.
            const QUrl before = settings.serverUrl();
            const bool accepted = settings.setServerAddress(QString::fromLatin1(c.address));
            EXPECT_EQ(accepted, c.url.has_value());
            EXPECT_EQ(settings.serverUrl(), c.url ? QUrl(QString::fromLatin1(*c.url)) : before);
            EXPECT_EQ(settings.addressError().isEmpty(), accepted);
        }
        // Differs from the default port, so finding it again below proves that it was stored.
        settings.setServerAddress(QStringLiteral("127.0.0.1:9100"));
        settings.setAccurate(true);
    }
    Parlo::RecognitionSettings reread(file);
    EXPECT_TRUE(reread.accurate());
    EXPECT_EQ(reread.serverUrl(), QUrl(QStringLiteral("http://127.0.0.1:9100")));
}

// A new computer gets the server Parlo runs; one whose address was set before Parlo could run a
// server keeps using that address.
TEST(RecognitionSettingsTest, RunsItsOwnServerUnlessAnAddressWasSetBefore) {
    QTemporaryDir folder;
    const QString fresh = folder.filePath(QStringLiteral("fresh.conf"));
    {
        Parlo::RecognitionSettings settings(fresh);
        EXPECT_TRUE(settings.managed());
        EXPECT_EQ(settings.model(), QStringLiteral("base.en"));
        settings.setModel(QStringLiteral("small.en"));
        // Not a name from the catalog, so it is ignored and small.en stays. The program's path
        // below loses the spaces around it.
        settings.setModel(QStringLiteral("../../not-a-model"));
        settings.setServerProgram(QStringLiteral("  /opt/whisper/bin/whisper-server "));
    }
    const Parlo::RecognitionSettings reread(fresh);
    EXPECT_TRUE(reread.managed());
    EXPECT_EQ(reread.model(), QStringLiteral("small.en"));
    EXPECT_EQ(reread.serverProgram(), QStringLiteral("/opt/whisper/bin/whisper-server"));

    const QString earlier = folder.filePath(QStringLiteral("earlier.conf"));
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand to hold an address but nothing on who runs the server, so managed() has to
    // be worked out from the address being there. [General] is where QSettings looks for keys
    // without a group.
    file.write("[General]\nrecognition=accurate\nwhisperServer=http://127.0.0.1:9100\n");
    // Closing writes out the buffered text before the settings read the file.
    file.close();
    const Parlo::RecognitionSettings kept(earlier);
    EXPECT_FALSE(kept.managed());
    EXPECT_EQ(kept.serverUrl(), QUrl(QStringLiteral("http://127.0.0.1:9100")));
}
