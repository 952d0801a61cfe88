#include "BenchScenarios.h"
#include "ParloOnBench.h"
#include "bench/AtspiControls.h"
#include "bench/AtspiFocusReader.h"
#include "bench/BenchKeyboard.h"
#include "bench/BenchMicrophone.h"
#include "bench/BenchPointer.h"
#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "bench/SpeechSamples.h"
#include "support/BackgroundWhisperServer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace ParloBench;
using namespace std::chrono_literals;

namespace {

// The recogniser hears this sentence, as the synthetic voice says it, nearly word for word when
// it decodes the file itself (others, such as "please send me the report …", lose their first
// words even there), so the words missing in a scenario are words the app lost.
const QString sentence = QStringLiteral(
    "i will send you the report before the meeting tomorrow and call you when i have a moment");

class DictationScenarios : public BenchScenarios {
protected:
    static void SetUpTestSuite() { startBench(sentence); }
    static void TearDownTestSuite() { stopBench(); }

    void SetUp() override {
        for (const QString& field :
             {QStringLiteral("line"), QStringLiteral("area"), QStringLiteral("password")})
            target_->setText(field, {});
    }

    QString waitForText(const QString& field, int timeoutMs = 15000) {
        QString text;
        waitUntil(
            [&] {
                text = target_->field(field).text;
                return !text.isEmpty();
            },
            timeoutMs, QStringLiteral("text in the target's %1 field").arg(field));
        pause(300); // the rest of the insertion
        return target_->field(field).text;
    }

    // Half of the sentence's words must be there.
    static void expectMostOfSentence(const QString& typed) {
        const QStringList heard = typed.toLower()
                                      .remove(QRegularExpression(QStringLiteral("[^a-z ]")))
                                      .split(u' ', Qt::SkipEmptyParts);
        const QStringList said = sentence.split(u' ');
        qsizetype found = 0;
        for (const QString& word : said)
            found += heard.contains(word) ? 1 : 0;
        EXPECT_GE(found * 2, said.size()) << "typed: " << typed.toStdString();
    }

    void clickButton(const QString& name, int timeoutMs = 5000) {
        pointer_.click(
            controls_.waitForSettled(application(), name, QStringLiteral("push button"), timeoutMs)
                .centre());
    }

    static QString application() { return QString::fromLatin1(ParloOnBench::application); }

    BenchPointer pointer_{*bench_};
    AtspiControls controls_;
    AtspiFocusReader focusReader_;
};

TEST_F(DictationScenarios, HoldSpeakReleaseTypesTheTranscriptThenTheToastHides) {
    auto parlo = startParlo();
    target_->focus(QStringLiteral("area"));

    keyboard_.keyDown(shortcutKey);
    parlo->waitForPanel(true, 10000);
    // Appears centred, its bottom edge 80 px above the bottom of the screen (the bench has no
    // bottom panel), without taking the keyboard focus.
    const QRect panel = parlo->panelGeometry();
    const QSize screen = bench_->screenSize();
    EXPECT_NEAR(panel.center().x(), screen.width() / 2, 1);
    EXPECT_EQ(panel.y() + panel.height(), screen.height() - 80);
    EXPECT_EQ(target_->report().focus, QStringLiteral("area"));
    microphone_.play(speech_->wavPath);
    pause(250);
    keyboard_.keyUp(shortcutKey);
    expectMostOfSentence(waitForText(QStringLiteral("area")));
    QElapsedTimer sinceTyped;
    sinceTyped.start();

    controls_.waitFor(application(), QStringLiteral("Undo"), QStringLiteral("push button"));
    parlo->waitForPanel(false, 8000);
    EXPECT_GE(sinceTyped.elapsed(), 3000);
    EXPECT_EQ(target_->report().focus, QStringLiteral("area"));
}

TEST_F(DictationScenarios, DoubleTapLatchesAndTheNextPressEnds) {
    auto parlo = startParlo();
    target_->focus(QStringLiteral("line"));

    keyboard_.doubleTap(shortcutKey, 120);
    parlo->waitForPanel(true, 10000);
    microphone_.play(speech_->wavPath);
    pause(250);
    EXPECT_TRUE(target_->field(QStringLiteral("line")).text.isEmpty()) << "typed while latched";
    keyboard_.tap(shortcutKey);

    expectMostOfSentence(waitForText(QStringLiteral("line")));
}

TEST_F(DictationScenarios, EscapeDuringCaptureTypesNothing) {
    auto parlo = startParlo();
    target_->focus(QStringLiteral("line"));

    keyboard_.keyDown(shortcutKey);
    microphone_.play(speech_->wavPath);
    keyboard_.tap(QStringLiteral("Escape"));
    keyboard_.keyUp(shortcutKey);

    parlo->waitForPanel(false, 10000);
    pause(2000);
    EXPECT_EQ(target_->field(QStringLiteral("line")).text, QString());
}

TEST_F(DictationScenarios, ReviewCardInsertsAtTheCursorAndUndoRemovesIt) {
    ParloOnBench::Options options;
    options.reviewBeforeInserting = true;
    auto parlo = startParlo(options);
    target_->focus(QStringLiteral("area"));

    dictateHolding();
    controls_.waitFor(application(), QStringLiteral("Insert at Cursor"), {}, 15000);
    EXPECT_TRUE(target_->field(QStringLiteral("area")).text.isEmpty()) << "typed before Insert";
    // What a screen reader gets of the card: the card's title, the transcript, the style
    // segments with the one in use checked, and the buttons with their states.
    const QList<AccessibleControl> card = controls_.showing(application());
    const auto shown = [&](const QString& role,
                           const std::function<bool(const AccessibleControl&)>& matches) {
        return std::any_of(card.begin(), card.end(), [&](const AccessibleControl& control) {
            return control.role == role && matches(control);
        });
    };
    const auto named = [](const QString& name, std::optional<bool> checked = std::nullopt) {
        return [name, checked](const AccessibleControl& control) {
            return control.name == name && (!checked || control.checked == *checked);
        };
    };
    const QString checkBox = QStringLiteral("check box");
    const QString pushButton = QStringLiteral("push button");
    EXPECT_TRUE(shown(QStringLiteral("heading"), named(QStringLiteral("Literal"))));
    EXPECT_TRUE(shown(QStringLiteral("label"), [](const AccessibleControl& control) {
        return control.name.split(u' ', Qt::SkipEmptyParts).size() >= 5;
    })) << "no transcript";
    EXPECT_TRUE(shown(checkBox, named(QStringLiteral("Literal"), true)));
    EXPECT_TRUE(shown(checkBox, named(QStringLiteral("Polished"), false)));
    EXPECT_TRUE(shown(pushButton, named(QStringLiteral("Insert at Cursor"))));
    EXPECT_TRUE(shown(pushButton, named(QStringLiteral("Edit"))))
        << AtspiControls::describe(card).toStdString();
    clickButton(QStringLiteral("Insert at Cursor"));

    expectMostOfSentence(waitForText(QStringLiteral("area")));
    EXPECT_EQ(target_->report().focus, QStringLiteral("area"));

    clickButton(QStringLiteral("Undo"));
    waitUntil([&] { return target_->field(QStringLiteral("area")).text.isEmpty(); }, 5000,
              QStringLiteral("Undo to remove the text"));
}

// The review card answers Return and Escape while the keyboard focus stays in the target, until
// the user types on there.
TEST_F(DictationScenarios, ReviewCardAnswersReturnAndEscapeTypedInTheTarget) {
    struct Case {
        const char* name;
        QString typedFirst; // typed into the target while the card shows
        QString key;
        bool inserts;
        bool cardStays;
    };
    const Case cases[] = {
        {"Return inserts", {}, QStringLiteral("Return"), true, false},
        {"Escape dismisses", {}, QStringLiteral("Escape"), false, false},
        {"Return after typing on goes to the target", QStringLiteral("ok"),
         QStringLiteral("Return"), false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SetUp();
        ParloOnBench::Options options;
        options.reviewBeforeInserting = true;
        auto parlo = startParlo(options);
        target_->focus(QStringLiteral("area"));

        dictateHolding();
        controls_.waitForSettled(application(), QStringLiteral("Insert at Cursor"),
                                 QStringLiteral("push button"), 15000);
        ASSERT_EQ(target_->report().focus, QStringLiteral("area"));
        if (!test.typedFirst.isEmpty())
            keyboard_.type(test.typedFirst);
        keyboard_.tap(test.key);

        if (test.inserts) {
            const QString typed = waitForText(QStringLiteral("area"));
            expectMostOfSentence(typed);
            EXPECT_FALSE(typed.contains(u'\n')) << "the Return reached the target";
        } else if (!test.cardStays) {
            parlo->waitForPanel(false, 5000);
            pause(500);
            EXPECT_EQ(target_->field(QStringLiteral("area")).text, QString());
        } else {
            waitUntil(
                [&] {
                    return target_->field(QStringLiteral("area")).text == test.typedFirst + u'\n';
                },
                3000, QStringLiteral("the typed text and the Return in the target"));
            EXPECT_FALSE(parlo->visiblePanelWindow().isEmpty()) << "the card went away";
        }
        EXPECT_EQ(target_->report().focus, QStringLiteral("area"));
    }
}

TEST_F(DictationScenarios, EditingInTheReviewCardTakesTheKeyboardAndGivesItBack) {
    ParloOnBench::Options options;
    options.reviewBeforeInserting = true;
    auto parlo = startParlo(options);
    target_->focus(QStringLiteral("line"));

    dictateHolding();
    clickButton(QStringLiteral("Edit"), 15000);
    pause(500);
    keyboard_.tap(QStringLiteral("ctrl+a"));
    keyboard_.type(QStringLiteral("Edited by hand"));
    clickButton(QStringLiteral("Done"));
    clickButton(QStringLiteral("Insert at Cursor"));

    EXPECT_EQ(waitForText(QStringLiteral("line")), QStringLiteral("Edited by hand"));
    EXPECT_EQ(target_->report().focus, QStringLiteral("line"));
}

TEST_F(DictationScenarios, PasswordFieldGetsTheReviewCardAndNothingTyped) {
    auto parlo = startParlo();
    target_->focus(QStringLiteral("password"));

    dictateHolding();
    controls_.waitFor(application(), QStringLiteral("Insert at Cursor"),
                      QStringLiteral("push button"), 15000);
    EXPECT_TRUE(controls_.shows(application(), QStringLiteral("is a password field")))
        << AtspiControls::describe(controls_.showing(application())).toStdString();
    pause(500);
    EXPECT_EQ(target_->field(QStringLiteral("password")).text, QString());
}

TEST_F(DictationScenarios, PolishedStyleTypesTheRewriteOrTheLiteralTextWhenTheRuntimeIsDown) {
    for (const bool runtimeAnswers : {true, false}) {
        SCOPED_TRACE(runtimeAnswers ? "runtime answers" : "runtime down");
        SetUp();
        ParloOnBench::Options options;
        options.styleKey = QStringLiteral("polished");
        options.modelRuntimeAnswers = runtimeAnswers;
        auto parlo = startParlo(options);
        target_->focus(QStringLiteral("line"));

        dictateHolding();
        const QString typed = waitForText(QStringLiteral("line"));
        if (runtimeAnswers) {
            EXPECT_EQ(typed, options.chatAnswer);
            EXPECT_EQ(parlo->modelRuntime().requestsTo("/api/chat").size(), 1u);
        } else {
            expectMostOfSentence(typed);
        }
    }
}

// Accurate recognition: the stand-in Whisper server answers in order; the first segment closes at
// the pause in the middle of the dictation and is sent while the shortcut is still held.
TEST_F(DictationScenarios, AccurateRecognitionSendsSegmentsWhileSpeakingAndTypesTheServersText) {
    ParloTesting::BackgroundWhisperServer whisper;
    whisper.answerInOrder({{QStringLiteral("Please send the report to kubernetes."), 100ms, 200},
                           {QStringLiteral(" And call me when you can. "), 100ms, 200}});
    whisper.setFallbackAnswer({QString(), 0ms, 200});
    ParloOnBench::Options options;
    options.whisperServer = whisper.baseUrl();
    options.dictionaryTerms = {QStringLiteral("Kubernetes")};
    auto parlo = startParlo(options);
    target_->focus(QStringLiteral("area"));

    keyboard_.keyDown(shortcutKey);
    pause(150);
    microphone_.play(speech_->wavPath);
    pause(1500);
    microphone_.play(speech_->wavPath);
    pause(250);
    const auto released = std::chrono::steady_clock::now();
    keyboard_.keyUp(shortcutKey);

    EXPECT_EQ(waitForText(QStringLiteral("area")),
              QStringLiteral("Please send the report to Kubernetes. And call me when you can."));
    const auto uploads = whisper.uploads();
    ASSERT_GE(uploads.size(), 2u);
    EXPECT_LT(uploads.front().arrivedAt, released) << "the first segment waited for the release";
    for (const auto& upload : uploads) {
        EXPECT_EQ(upload.path, "/v1/audio/transcriptions");
        EXPECT_EQ(upload.fields.value("prompt"), "Kubernetes");
        EXPECT_EQ(upload.fields.value("language"), "en");
        const auto format = ParloTesting::StandInWhisperServer::wavFormat(upload.wav);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->sampleRate, 16000);
        EXPECT_EQ(format->channels, 1);
        EXPECT_EQ(format->bitsPerSample, 16);
        EXPECT_GT(format->samples, 16000 / 2);
    }
}

// A server that fails every segment: the on-device text is typed and the toast says so.
TEST_F(DictationScenarios, AccurateRecognitionFallsBackToOnDeviceTextWhenTheServerFails) {
    ParloTesting::BackgroundWhisperServer whisper;
    whisper.setFallbackAnswer({QString(), 0ms, 500});
    ParloOnBench::Options options;
    options.whisperServer = whisper.baseUrl();
    auto parlo = startParlo(options);
    target_->focus(QStringLiteral("area"));

    dictateHolding();
    expectMostOfSentence(waitForText(QStringLiteral("area")));
    EXPECT_GE(whisper.uploads().size(), 1u);
    waitUntil([&] { return controls_.shows(application(), QStringLiteral("on-device text used")); },
              5000, QStringLiteral("the notice that on-device text was used"));
}

} // namespace
