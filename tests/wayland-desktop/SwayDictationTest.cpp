#include "SwayDictation.h"
#include "SwaySuite.h"

#include "bench/BenchError.h"
#include "bench/SpeechSamples.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace ParloTesting {
namespace {

const QString sentence = ParloBench::SpeechSamples::clearSentence();

// Whole dictations with the real parlo in one sway session for the whole binary: starting the
// compositor, the sound server and parlo costs seconds.
class SwayDictations : public SwaySuite, public testing::WithParamInterface<SwayTargetKind> {
protected:
    static void SetUpTestSuite() {
        startDesktop(SwayDictation::bindings());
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
        dictation_ = std::make_unique<SwayDictation>(*desktop_);
    }
    static void TearDownTestSuite() {
        dictation_.reset();
        stopDesktop();
    }

    // How many of the sentence's words are in `typed`: a fresh decoder mishears some.
    static qsizetype wordsHeard(const QString& typed) {
        const QStringList heard =
            typed.toLower()
                .replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral(" "))
                .split(u' ', Qt::SkipEmptyParts);
        qsizetype count = 0;
        for (const QString& word : sentence.split(u' '))
            count += heard.contains(word);
        return count;
    }

    static inline QString speech_;
    static inline std::unique_ptr<SwayDictation> dictation_;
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

} // namespace
} // namespace ParloTesting
