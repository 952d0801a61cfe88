#include "SwayDictation.h"
#include "SwaySuite.h"

#include "bench/BenchClock.h"
#include "bench/BenchError.h"
#include "bench/BenchWait.h"
#include "bench/SpeechSamples.h"
#include "fakes/FakeModelRuntime.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ParloTesting {
namespace {

const QString sentence = ParloBench::SpeechSamples::clearSentence();
const QChar escapeCharacter(0x1b);

// Whole dictations with the real parlo in one sway session per suite: starting the compositor,
// the sound server and parlo costs seconds.
class SwayDictationSuite : public SwaySuite {
protected:
    static void startDictation(SwayDictation::Options options = {}) {
        startDesktop();
        if (!started())
            return;
        // Recognition carries what it learnt of the voice from one dictation to the next, which
        // suits a real microphone; a synthetic voice over digital silence is heard worse the
        // second time, so the suite's dictations come from across the room.
        using ParloBench::SpeechSamples;
        const QString folder = desktop_->folder();
        speech_ = SpeechSamples::fromAcrossTheRoom(
                      SpeechSamples::synthesize(sentence, folder + QStringLiteral("/said.wav")),
                      folder + QStringLiteral("/sentence.wav"))
                      .wavPath;
        dictation_ = std::make_unique<SwayDictation>(*desktop_, std::move(options));
    }
    static void TearDownTestSuite() {
        dictation_.reset();
        stopDesktop();
    }

    // How many of the sentence's words are in `typed`: a fresh decoder mishears some.
    static qsizetype wordsHeard(const QString& typed) {
        qsizetype count = 0;
        for (const QString& word : sentence.split(u' '))
            count += words(typed).contains(word);
        return count;
    }
    static QStringList words(const QString& typed) {
        return typed.toLower()
            .replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral(" "))
            .split(u' ', Qt::SkipEmptyParts);
    }
    // Whether `typed` holds one dictation of the sentence, not two.
    static bool oneSentence(const QString& typed) {
        return wordsHeard(typed) * 2 >= sentence.split(u' ').size() &&
               words(typed).size() <= sentence.split(u' ').size() * 3 / 2;
    }

    static inline QString speech_;
    static inline std::unique_ptr<SwayDictation> dictation_;
};

class SwayDictations : public SwayDictationSuite,
                       public testing::WithParamInterface<SwayTargetKind> {
protected:
    static void SetUpTestSuite() { startDictation(); }
};

TEST_P(SwayDictations, HoldSpeakReleaseTypesTheTranscript) {
    const auto target = desktop_->startTextTarget(GetParam().xwayland, true, GetParam().toolkit);
    const auto result = dictation_->run(target, speech_);
    EXPECT_GE(wordsHeard(result.text) * 2, sentence.split(u' ').size())
        << "typed: " << result.text.toStdString();
    // The capture panel never took the keyboard, as the compositor and the window tell.
    EXPECT_EQ(desktop_->focusedTitle().toStdString(), target.title.toStdString());
    EXPECT_TRUE(desktop_->keptFocus(target));
}

INSTANTIATE_TEST_SUITE_P(Targets, SwayDictations, swayTargetKinds(), swayTargetName);

// What the bindings Setup lists do in sway: cancel, undo, and dictations into a terminal.
class SwayBindings : public SwayDictationSuite {
protected:
    static void SetUpTestSuite() { startDictation(); }
};

TEST_F(SwayBindings, SetupsLinesRunThisParloFromAPathWithoutIt) {
    ASSERT_TRUE(
        QStandardPaths::findExecutable(QStringLiteral("parlo"), desktop_->sessionPath().split(u':'))
            .isEmpty())
        << "the session's PATH must not find a parlo";
    const QString parlo = QStringLiteral(PARLO_EXECUTABLE_PATH);
    for (const char* command : {"press", "release", "cancel", "undo"}) {
        const QString ending =
            QStringLiteral(" exec %1 --ptt %2").arg(parlo, QLatin1String(command));
        EXPECT_TRUE(std::any_of(dictation_->bindings().cbegin(), dictation_->bindings().cend(),
                                [&](const QString& line) { return line.endsWith(ending); }))
            << command << " in " << dictation_->bindings().join(u'\n').toStdString();
    }
    // The dictations of the other tests are held through exactly these lines.
}

// A hold whose release never reaches Parlo is cancelled, the panel says so, nothing of it is
// typed, and the next dictation types only itself. In a terminal, which shows every byte.
TEST_F(SwayBindings, AHoldWithoutItsReleaseIsCancelled) {
    const struct {
        const char* name;
        std::function<void()> hold;
        const char* notice;
    } cases[] = {
        // sway drops the release binding once Escape went down; the cancel binding takes Escape.
        {"Escape during the hold",
         [] {
             dictation_->hold(speech_, [](SwayKeyboard& keyboard) {
                 keyboard.setModifiers(SwayKeyboard::controlMask);
                 keyboard.press(SwayKeyboard::escape);
                 keyboard.release(SwayKeyboard::escape);
             });
             dictation_->keyboard().setModifiers(0);
         },
         nullptr},
        // The release of the first press was lost; a second press comes.
        {"a press while the hold is open",
         [] {
             EXPECT_EQ(dictation_->sendCommand(QStringLiteral("press")), 0);
             dictation_->play(speech_);
             EXPECT_EQ(dictation_->sendCommand(QStringLiteral("press")), 0);
             EXPECT_EQ(dictation_->sendCommand(QStringLiteral("release")), 0);
         },
         "Dictation cancelled"},
    };
    for (const auto& c : cases) {
        const auto target = desktop_->startTerminalTarget();
        c.hold();
        if (c.notice) {
            EXPECT_NO_THROW(ParloBench::waitUntil(
                [&] { return !dictation_->parloShows(QLatin1String(c.notice)).isEmpty(); }, 10000,
                QStringLiteral("the panel's notice")))
                << c.name;
        }
        ParloBench::pause(3000);
        EXPECT_EQ(desktop_->textOf(target).toStdString(), std::string()) << c.name;

        const auto next = dictation_->run(target, speech_);
        EXPECT_TRUE(oneSentence(next.text)) << c.name << ": typed " << next.text.toStdString();
        EXPECT_FALSE(desktop_->textOf(target).contains(escapeCharacter)) << c.name;
    }
}

TEST_F(SwayBindings, TheUndoKeyTakesTheDictationBack) {
    const struct {
        const char* name;
        std::function<SwayDesktop::Target()> start;
    } cases[] = {
        {"native GTK", [] { return desktop_->startTextTarget(false, true); }},
        {"foot", [] { return desktop_->startTerminalTarget(); }},
    };
    for (const auto& c : cases) {
        const auto target = c.start();
        const auto typed = dictation_->run(target, speech_);
        ASSERT_FALSE(typed.text.isEmpty()) << c.name;
        // Within the undo offer.
        dictation_->keyboard().chord(SwayKeyboard::leftSuper, SwayKeyboard::superMask,
                                     SwayKeyboard::z);
        EXPECT_EQ(desktop_->waitForText(target, QString(), 10000).toStdString(), std::string())
            << c.name;
        // Once taken back, the key says there is nothing more to undo and deletes nothing.
        dictation_->keyboard().chord(SwayKeyboard::leftSuper, SwayKeyboard::superMask,
                                     SwayKeyboard::z);
        EXPECT_NO_THROW(ParloBench::waitUntil(
            [] { return !dictation_->parloShows(QStringLiteral("Nothing to undo")).isEmpty(); },
            10000, QStringLiteral("the panel's notice")))
            << c.name;
        EXPECT_EQ(desktop_->textOf(target).toStdString(), std::string()) << c.name;
    }
}

TEST_F(SwayBindings, TwoDictationsIntoATerminalJoinWithASpace) {
    const auto target = desktop_->startTerminalTarget();
    const auto first = dictation_->run(target, speech_);
    const auto second = dictation_->run(target, speech_);
    ASSERT_FALSE(first.text.isEmpty());
    EXPECT_FALSE(first.text.endsWith(u' ')) << first.text.toStdString();
    EXPECT_TRUE(second.text.startsWith(u' ') && !second.text.startsWith(QStringLiteral("  ")))
        << second.text.toStdString();
    EXPECT_EQ(desktop_->textOf(target), first.text + second.text);
}

// Accessibility off, as sway has it by default: Parlo types all the same, and Setup says what
// turning it on adds instead of asking for it.
class SwayWithoutAccessibility : public SwayDictationSuite {
protected:
    static void SetUpTestSuite() {
        SwayDictation::Options options;
        options.accessibility = false;
        startDictation(options);
    }
};

TEST_F(SwayWithoutAccessibility, ParloTypesAndSetupCallsItOptional) {
    const auto target = desktop_->startTextTarget(false);
    const auto result = dictation_->run(target, speech_);
    EXPECT_TRUE(oneSentence(result.text)) << "typed: " << result.text.toStdString();

    // A second launch opens Setup again; Escape closes it.
    desktop_->runInSession({QStringLiteral(PARLO_EXECUTABLE_PATH)}, 20000);
    EXPECT_NO_THROW(ParloBench::waitUntil(
        [] { return !dictation_->parloShows(QStringLiteral("Optional here")).isEmpty(); }, 20000,
        QStringLiteral("Setup's accessibility row")));
    EXPECT_TRUE(dictation_->parloShows(QStringLiteral("Needed so Parlo can insert")).isEmpty());
    EXPECT_FALSE(dictation_->parloShows(QStringLiteral("Turn On")).isEmpty());
    dictation_->keyboard().press(SwayKeyboard::escape);
    dictation_->keyboard().release(SwayKeyboard::escape);
}

// A rewrite that answers with a line break: only a field that holds several lines gets it; a
// terminal, known by its application id or not, never receives Return.
class SwayLineBreaks : public SwayDictationSuite {
protected:
    static void SetUpTestSuite() {
        runtime_ = std::make_unique<FakeModelRuntime>();
        runtime_->setInstalledModels({QStringLiteral("qwen2.5:1.5b-instruct")});
        runtime_->setChatAnswer(QStringLiteral("echo one\nrm scratch"));
        startDictation({runtime_->baseUrl().authority(), QStringLiteral("polished")});
    }
    static void TearDownTestSuite() {
        SwayDictationSuite::TearDownTestSuite();
        runtime_.reset();
    }

    static inline std::unique_ptr<FakeModelRuntime> runtime_;
};

TEST_F(SwayLineBreaks, OnlyAMultiLineFieldGetsThem) {
    const struct {
        const char* name;
        std::function<SwayDesktop::Target()> start;
        bool lineBreaks;
    } cases[] = {
        {"foot", [] { return desktop_->startTerminalTarget(); }, false},
        {"a terminal of an unknown application id",
         [] { return desktop_->startTerminalTarget(QStringLiteral("scratch")); }, false},
        {"a GTK text view", [] { return desktop_->startTextTarget(false, true); }, true},
    };
    for (const auto& c : cases) {
        const auto target = c.start();
        const auto typed = dictation_->run(target, speech_);
        EXPECT_TRUE(typed.text.contains(c.lineBreaks ? QStringLiteral("echo one\nrm scratch")
                                                     : QStringLiteral("echo one rm scratch")))
            << c.name << ": typed " << typed.text.toStdString();
        if (!c.lineBreaks) {
            EXPECT_FALSE(typed.text.contains(u'\r') || typed.text.contains(u'\n')) << c.name;
        }
    }
}

} // namespace
} // namespace ParloTesting
