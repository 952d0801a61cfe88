// The real parlo on the bench while the services it leans on fail: the sound server, the
// microphone source, the model runtime, the keyboard, and parlo itself being killed. Each ends
// with something the user can see, loses no dictation and leaves the next one working.

#include "BenchScenarios.h"
#include "ParloOnBench.h"

#include "ParloCore/store/DictationSessionRecord.h"
#include "ParloCore/store/ModelContext.h"
#include "ParloCore/store/Store.h"
#include "bench/AtspiControls.h"
#include "bench/BenchError.h"
#include "bench/BenchKeyboard.h"
#include "bench/BenchMicrophone.h"
#include "bench/BenchPointer.h"
#include "bench/BenchProcess.h"
#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "bench/SpeechSamples.h"
#include "support/BackgroundWhisperServer.h"

#include "Parlo/typing/TypingChunks.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>

// Last: its macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>

using namespace ParloBench;

namespace {

// Another client holds the keyboard, as an open menu does; null when it cannot.
Display* holdKeyboardAsAMenuDoes() {
    Display* menu = XOpenDisplay(nullptr);
    if (!menu)
        return nullptr;
    if (XGrabKeyboard(menu, DefaultRootWindow(menu), False, GrabModeAsync, GrabModeAsync,
                      CurrentTime) != GrabSuccess) {
        XCloseDisplay(menu);
        return nullptr;
    }
    XSync(menu, False);
    return menu;
}

void releaseKeyboard(Display* menu) {
    XUngrabKeyboard(menu, CurrentTime);
    XCloseDisplay(menu);
}

const QString sentence = QStringLiteral("please send me the report before the meeting tomorrow");

class FaultScenarios : public BenchScenarios {
protected:
    static void SetUpTestSuite() { startBench(sentence); }
    static void TearDownTestSuite() { stopBench(); }

    void SetUp() override {
        for (const QString& field : {QStringLiteral("line"), QStringLiteral("area")})
            target_->setText(field, {});
        target_->focus(QStringLiteral("area"));
    }

    // Waits until the area shows text and has stopped changing; returns it.
    QString typedText(int timeoutMs = 15000) {
        waitUntil([&] { return !target_->field(QStringLiteral("area")).text.isEmpty(); }, timeoutMs,
                  QStringLiteral("text in the target's area"));
        pause(800);
        return target_->field(QStringLiteral("area")).text;
    }

    // A whole dictation that must reach the area; empties it first.
    void expectDictationWorks(const char* when) {
        SCOPED_TRACE(when);
        target_->setText(QStringLiteral("area"), {});
        target_->focus(QStringLiteral("area"));
        dictateHolding();
        EXPECT_NO_THROW(typedText()) << "no text arrived " << when;
    }

    bool showsNotice(const QString& fragment, int timeoutMs = 8000) {
        try {
            waitUntil([&] { return controls_.shows(application(), fragment); }, timeoutMs,
                      fragment);
            return true;
        } catch (const BenchError&) {
            return false;
        }
    }

    QString showing() const { return AtspiControls::describe(controls_.showing(application())); }

    void click(const QString& button, int timeoutMs = 8000) {
        pointer_.click(
            controls_
                .waitForSettled(application(), button, QStringLiteral("push button"), timeoutMs)
                .centre());
    }

    // Brings a dictation to `state` ("idle", "capturing", "rewriting", "review", "inserted").
    void reach(const QString& state, const ParloOnBench& parlo) {
        if (state == QLatin1String("capturing")) {
            keyboard_.keyDown(shortcutKey);
            parlo.waitForPanel(true, 10000);
            microphone_.play(speech_->wavPath);
        } else if (state == QLatin1String("rewriting")) {
            dictateHolding();
            EXPECT_TRUE(showsNotice(QStringLiteral("Rewriting…"), 10000));
        } else if (state == QLatin1String("review")) {
            dictateHolding();
            controls_.waitFor(application(), QStringLiteral("Insert at Cursor"), {}, 15000);
        } else if (state == QLatin1String("inserted")) {
            dictateHolding();
            typedText();
        } else {
            pause(500);
        }
    }

    static std::unique_ptr<ParloCore::Store> openStore() {
        return ParloCore::Store::open(ParloOnBench::storeDirectory(*bench_));
    }

    // Breaks something with `fault` in the middle of a held capture, then lets go: the
    // capture ends with the failure notice and nothing is typed.
    void expectCaptureEndsWithNotice(const ParloOnBench& parlo,
                                     const std::function<void()>& fault) {
        keyboard_.keyDown(shortcutKey);
        parlo.waitForPanel(true, 10000);
        BenchProcess& playing = microphone_.startPlaying(speech_->wavPath);
        pause(800);
        fault();
        pause(300);
        keyboard_.keyUp(shortcutKey);
        playing.waitForExit(5000);
        EXPECT_TRUE(showsNotice(QStringLiteral("Transcription failed: ")))
            << showing().toStdString();
        EXPECT_TRUE(target_->field(QStringLiteral("area")).text.isEmpty());
        click(QStringLiteral("OK"));
    }

    static QString application() { return QString::fromLatin1(ParloOnBench::application); }

    BenchPointer pointer_{*bench_};
    AtspiControls controls_;
};

TEST_F(FaultScenarios, SoundServerKilledMidCaptureEndsItAndTheNextPressAfterARestartWorks) {
    auto parlo = startParlo();
    expectCaptureEndsWithNotice(*parlo, [] { bench_->killSoundServer(); });

    bench_->restartSoundServer();
    pause(1500); // parlo's watch of the sound server reconnects a second after losing it
    expectDictationWorks("after the sound server came back");
}

TEST_F(FaultScenarios, SoundServerKilledWhileIdleGetsANoticeAtThePressAndWorksAfterARestart) {
    auto parlo = startParlo();
    bench_->killSoundServer();
    pause(500);
    keyboard_.keyDown(shortcutKey);
    EXPECT_TRUE(showsNotice(QStringLiteral("Microphone access is needed")) ||
                showsNotice(QStringLiteral("Couldn't start listening: "), 1000))
        << showing().toStdString();
    keyboard_.keyUp(shortcutKey);
    click(QStringLiteral("OK"));

    bench_->restartSoundServer();
    pause(1500);
    expectDictationWorks("after the sound server came back");
}

// The microphone's source goes away and comes back, as a headset unplugged and plugged in. The
// sound server moves a recording to its fallback source when it can (here the feed's monitor);
// when it cannot, the capture ends with the notice. Either way nothing is typed twice and the
// next dictation works.
TEST_F(FaultScenarios, MicrophoneSourceUnloadedAndLoadedAgain) {
    auto parlo = startParlo();
    const auto pactl = [](const QStringList& arguments) {
        bench_->runChecked(QStringList{QStringLiteral("pactl")} + arguments);
    };
    keyboard_.keyDown(shortcutKey);
    parlo->waitForPanel(true, 10000);
    BenchProcess& playing = microphone_.startPlaying(speech_->wavPath);
    pause(800);
    pactl({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")});
    playing.waitForExit(5000);
    pause(250);
    keyboard_.keyUp(shortcutKey);
    const bool ended = showsNotice(QStringLiteral("Transcription failed: "), 3000);
    const QString typed = target_->field(QStringLiteral("area")).text;
    EXPECT_TRUE(ended ? typed.isEmpty() : !typed.isEmpty()) << showing().toStdString();
    if (ended)
        click(QStringLiteral("OK"));

    pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
           QStringLiteral("source_name=microphone"), QStringLiteral("master=mic_sink.monitor"),
           QStringLiteral("channels=1")});
    pactl({QStringLiteral("set-default-source"), QStringLiteral("microphone")});
    pause(1000);
    expectDictationWorks("after the microphone came back");
}

struct RuntimeFault {
    const char* name;
    ParloTesting::FakeModelRuntime::Response response;
    QString notice; // what the review card says about the rewrite
};

TEST_F(FaultScenarios, ModelRuntimeFaultsEndTheRewriteAndTheLiteralTextIsStillDeliverable) {
    ParloOnBench::Options options;
    options.reviewBeforeInserting = true;
    options.styleKey = QStringLiteral("polished");
    auto parlo = startParlo(options);
    const QByteArray hugeAnswer = R"({"message":{"role":"assistant","content":")" +
                                  QByteArray(100 * 1024 * 1024, 'a') + R"("},"done":true})";
    const QList<RuntimeFault> faults = {
        {"hangs", {200, {}, {}, false}, QStringLiteral("Rewriting…")},
        {"answers garbage", {200, "\x01\xffnot json at all{{{"}, QStringLiteral("Rewrite failed")},
        {"answers 100 MB", {200, hugeAnswer}, QStringLiteral("Rewrite failed")},
        {"closes mid-answer",
         {200,
          R"({"message":{"role":"assistant","content":"cut short"},"done":true})",
          {},
          true,
          20},
         QStringLiteral("Rewrite failed")},
    };
    for (const RuntimeFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        parlo->modelRuntime().respond("POST", "/api/chat", fault.response);
        target_->setText(QStringLiteral("area"), {});
        target_->focus(QStringLiteral("area"));
        dictateHolding();
        EXPECT_TRUE(showsNotice(fault.notice, 15000)) << showing().toStdString();
        click(QStringLiteral("Insert at Cursor"));
        EXPECT_NO_THROW(typedText()) << "the literal transcript was not typed";
        click(QStringLiteral("Done"));
        parlo->waitForPanel(false, 5000);
    }
    // The hung rewrite is still open; the next dictation is not held up by it.
    parlo->modelRuntime().setChatAnswer(QStringLiteral("Back to normal."));
    target_->setText(QStringLiteral("area"), {});
    dictateHolding();
    click(QStringLiteral("Insert at Cursor"), 15000);
    EXPECT_EQ(typedText(), QStringLiteral("Back to normal."));
}

TEST_F(FaultScenarios, KeyboardGrabbedAtReleaseSendsTheDictationToReviewAndTheNextOneTypes) {
    auto parlo = startParlo();
    keyboard_.keyDown(shortcutKey);
    pause(150);
    microphone_.play(speech_->wavPath);
    pause(250);
    // Another client holds the keyboard, as an open menu does.
    Display* menu = holdKeyboardAsAMenuDoes();
    ASSERT_NE(menu, nullptr);
    keyboard_.keyUp(shortcutKey);
    controls_.waitFor(application(), QStringLiteral("Copy"), QStringLiteral("push button"), 15000);
    EXPECT_TRUE(controls_.shows(application(), QStringLiteral("You can still Copy.")))
        << showing().toStdString();
    EXPECT_TRUE(target_->field(QStringLiteral("area")).text.isEmpty());
    releaseKeyboard(menu);

    click(QStringLiteral("Dismiss"));
    pause(500);
    expectDictationWorks("after the grab ended");
}

// A dictation made while the review card's insertion is still typing is typed after it, not
// between its keys.
TEST_F(FaultScenarios, ADictationDuringTypingFromTheReviewCardIsTypedAfterIt) {
    // Letters off the layout: each burst waits for the target to take up new keys, so the
    // typing lasts while the card still fits on the screen.
    QString first;
    for (int i = 0; i < 6; ++i)
        first += QString::fromUtf8("Съешь же ещё этих мягких французских булок, да выпей чаю. ");
    first = first.trimmed();
    const QString second = QStringLiteral("Second dictation.");
    ParloTesting::BackgroundWhisperServer whisper;
    whisper.answerInOrder({{first, {}, 200}});
    whisper.setFallbackAnswer({second, {}, 200});
    ParloOnBench::Options options;
    options.whisperServer = whisper.baseUrl();
    auto parlo = startParlo(options);

    // The first goes to the review card: another client held the keyboard at the release.
    keyboard_.keyDown(shortcutKey);
    microphone_.play(speech_->wavPath);
    Display* menu = holdKeyboardAsAMenuDoes();
    ASSERT_NE(menu, nullptr);
    keyboard_.keyUp(shortcutKey);
    controls_.waitFor(application(), QStringLiteral("Copy"), QStringLiteral("push button"), 15000);
    releaseKeyboard(menu);
    pause(500);

    target_->focus(QStringLiteral("area"));
    // Handing the keyboard back after an edit asks again whether the field takes text.
    click(QStringLiteral("Edit"));
    click(QStringLiteral("Done"));
    waitUntil(
        [&] { return !showing().contains(QStringLiteral("\"Insert at Cursor\" (disabled)")); },
        10000, QStringLiteral("Insert at Cursor to be enabled once the grab ended"));
    click(QStringLiteral("Insert at Cursor"));
    waitUntil([&] { return !target_->field(QStringLiteral("area")).text.isEmpty(); }, 10000,
              QStringLiteral("the review card's text to start arriving"));
    keyboard_.keyDown(shortcutKey);
    microphone_.startPlaying(speech_->wavPath);
    pause(700);
    keyboard_.keyUp(shortcutKey);
    const int typedWhenReleased = int(target_->field(QStringLiteral("area")).text.size());
    EXPECT_LT(typedWhenReleased, first.size()) << "the first insertion ended before the release";

    waitUntil([&] { return target_->field(QStringLiteral("area")).text.endsWith(second); }, 30000,
              QStringLiteral("the second dictation to arrive"));
    pause(500);
    const QString area = target_->field(QStringLiteral("area")).text;
    ASSERT_TRUE(area.endsWith(u' ' + second)) << area.toStdString();
    EXPECT_EQ(area.count(second), 1) << area.toStdString();
    // The shortcut is Right Ctrl, a modifier: the burst of keys in flight when it went down
    // may have acted as shortcuts in the target. Anything else of the first text is there, in
    // order, and nothing of the second inside it.
    const QString typedFirst = area.chopped(second.size() + 1);
    qsizetype same = 0;
    while (same < typedFirst.size() && typedFirst[same] == first[same])
        ++same;
    const qsizetype missing = first.size() - typedFirst.size();
    EXPECT_TRUE(missing >= 0 && missing <= Parlo::TypingChunks::maximumUnits &&
                first.mid(same + missing) == typedFirst.mid(same))
        << area.toStdString();
}

// Where a dictation stands when parlo is killed.
struct KillPoint {
    const char* state;
    bool review = false;
    bool runtimeHangs = false;
};

TEST_F(FaultScenarios, KilledParloInEveryStateLeavesAWholeStoreAndAFreeKeyboard) {
    const QList<KillPoint> points = {
        {"idle"}, {"capturing"}, {"rewriting", false, true}, {"review", true}, {"inserted"},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.state);
        SetUp();
        ParloOnBench::Options options;
        options.reviewBeforeInserting = point.review;
        options.styleKey =
            point.runtimeHangs ? QStringLiteral("polished") : QStringLiteral("literal");
        auto parlo = startParlo(options);
        if (point.runtimeHangs)
            parlo->modelRuntime().respond("POST", "/api/chat", {200, {}, {}, false});
        const qint64 rowsBefore =
            openStore()->mainContext().count<ParloCore::DictationSessionRecord>();
        reach(QString::fromLatin1(point.state), *parlo);
        parlo->process().signalGroup(SIGKILL);
        parlo->process().waitForExit(5000);
        keyboard_.keyUp(shortcutKey);

        // The store opens and holds only whole records.
        std::unique_ptr<ParloCore::Store> after;
        ASSERT_NO_THROW(after = openStore());
        auto& context = after->mainContext();
        const auto rows = context.fetch<ParloCore::DictationSessionRecord>();
        EXPECT_GE(rows.size(), rowsBefore);
        for (const auto* row : rows)
            EXPECT_TRUE(row->outcomeRaw() == QLatin1String("inserted") ||
                        row->outcomeRaw() == QLatin1String("copied"))
                << row->outcomeRaw().toStdString();
        after.reset();

        // No key stays grabbed: typing reaches the target, Caps Lock is off.
        target_->setText(QStringLiteral("line"), {});
        target_->focus(QStringLiteral("line"));
        keyboard_.type(QStringLiteral("free"));
        waitUntil(
            [&] { return target_->field(QStringLiteral("line")).text == QLatin1String("free"); },
            5000, QStringLiteral("typed keys to reach the target"));
        EXPECT_TRUE(bench_->runChecked({QStringLiteral("xset"), QStringLiteral("q")})
                        .contains("Caps Lock:   off"));

        // Parlo starts again over the same store and dictates.
        auto again = startParlo();
        expectDictationWorks("after the restart");
    }
}

TEST_F(FaultScenarios, LogoutSavesTheDictationJustDelivered) {
    auto parlo = startParlo();
    const qint64 rowsBefore =
        parlo->openStore()->mainContext().count<ParloCore::DictationSessionRecord>();
    dictateHolding();
    typedText();
    parlo->stop(); // SIGTERM, as the session manager sends at logout
    EXPECT_EQ(parlo->openStore()->mainContext().count<ParloCore::DictationSessionRecord>(),
              rowsBefore + 1);
}

} // namespace
