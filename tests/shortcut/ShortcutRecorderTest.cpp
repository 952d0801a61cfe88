/*
 * Feeds hand-built key events to a ShortcutRecorder and checks what it records, whether it
 * swallows the event and when it stops. Lambdas take the place of a real key monitor: toggle()
 * hands the recorder's event handler to the harness, the test calls that handler directly, and a
 * recorded shortcut comes back as text in combo. ParloCore::isRecordingShortcut is shared by the
 * whole process, so a test has to leave it false for the next one.
 */
#include "ParloCore/shortcut/ShortcutRecorder.h"
#include "ParloCore/shortcut/RecordingFlag.h"

#include <gtest/gtest.h>

namespace {

namespace KeyModel = ParloCore::KeyModel;
namespace Key = KeyModel::Key;
using Chars = std::optional<QString>;

// A recorder bound to `combo`, with a local key monitor that hands out `token`.
struct RecorderHarness {
    explicit RecorderHarness(std::optional<int> token = 7)
        : recorder([this](const QString& value) { combo = value; },
                   {[this, token](ParloCore::ShortcutRecorder::EventHandler handler) {
                        // Kept before the token is returned, so a test can send events even when
                        // the token is nullopt.
                        installed = std::move(handler);
                        return token;
                    },
                    [this](int removedToken) { removed.push_back(removedToken); }}) {}

    QString combo = QStringLiteral("Fn");
    ParloCore::ShortcutRecorder::EventHandler installed;
    std::vector<int> removed;
    // Declared last, so it is built after the fields its callbacks write to and destroyed before
    // them, even if a test ends while it is recording.
    ParloCore::ShortcutRecorder recorder;
};

struct RecorderCase {
    const char* name;
    ParloCore::KeyEvent event;
    bool swallowed;
    bool stillRecording;
    const char* combo;
};

// Swallowing an event and ending the recording are separate outcomes: A with Shift or alone is
// swallowed but recording goes on, while Fn going down ends it and is passed on. Escape ends it
// and leaves the combo as it was, even with Command held.
const RecorderCase recorderCases[] = {
    {"FnDown",
     {KeyModel::flagsChanged, Key::function, KeyModel::secondaryFnFlag, {}},
     false,
     false,
     "Fn"},
    {"FnUp", {KeyModel::flagsChanged, Key::function, 0, {}}, false, true, "⌃ K"},
    {"OtherModifierChange",
     {KeyModel::flagsChanged, Key::command, KeyModel::commandFlag, {}},
     false,
     true,
     "⌃ K"},
    {"ShiftA", {KeyModel::keyDown, Key::a, KeyModel::shiftFlag, Chars("a")}, true, true, "⌃ K"},
    {"PlainA", {KeyModel::keyDown, Key::a, 0, Chars("a")}, true, true, "⌃ K"},
    {"PlainEscape", {KeyModel::keyDown, Key::escape, 0, Chars("\x1b")}, true, false, "⌃ K"},
    {"CommandEscape",
     {KeyModel::keyDown, Key::escape, KeyModel::commandFlag, Chars("\x1b")},
     true,
     false,
     "⌃ K"},
    {"ControlOptionSpace",
     {KeyModel::keyDown, Key::space, KeyModel::controlFlag | KeyModel::optionFlag, Chars(" ")},
     true,
     false,
     "⌃ ⌥ Space"},
    {"CommandShiftK",
     {KeyModel::keyDown, Key::k, KeyModel::shiftFlag | KeyModel::commandFlag, Chars("k")},
     true,
     false,
     "⇧ ⌘ K"},
    {"ControlReturn",
     {KeyModel::keyDown, Key::returnKey, KeyModel::controlFlag, Chars("\r")},
     true,
     false,
     "⌃ Return"},
    {"OptionTab",
     {KeyModel::keyDown, Key::tab, KeyModel::optionFlag, Chars("\t")},
     true,
     false,
     "⌥ Tab"},
    {"CommandDelete",
     {KeyModel::keyDown, Key::deleteKey, KeyModel::commandFlag, Chars("\b")},
     true,
     false,
     "⌘ Delete"},
};

class ShortcutRecorderCase : public testing::TestWithParam<RecorderCase> {};

TEST_P(ShortcutRecorderCase, RecordsAsExpected) {
    const RecorderCase& c = GetParam();
    RecorderHarness harness;
    // Replaces the harness's initial Fn: the FnDown row expects Fn and would otherwise pass with
    // nothing recorded.
    harness.combo = QStringLiteral("⌃ K");
    harness.recorder.toggle();
    ASSERT_TRUE(ParloCore::isRecordingShortcut);

    EXPECT_EQ(harness.installed(c.event), c.swallowed);
    EXPECT_EQ(harness.recorder.recording(), c.stillRecording);
    EXPECT_EQ(ParloCore::isRecordingShortcut, c.stillRecording);
    EXPECT_EQ(harness.combo.toStdString(), c.combo);
    // Ending the recording removes the monitor exactly once. This has to be checked before stop()
    // below, which also ends the rows that are still recording.
    EXPECT_EQ(harness.removed.size(), c.stillRecording ? 0u : 1u);
    harness.recorder.stop();
}

INSTANTIATE_TEST_SUITE_P(Recorder, ShortcutRecorderCase, testing::ValuesIn(recorderCases),
                         [](const testing::TestParamInfo<RecorderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ShortcutRecorder, ToggleStartsAndCancels) {
    RecorderHarness harness;
    int changes = 0;
    QObject::connect(&harness.recorder, &ParloCore::ShortcutRecorder::recordingChanged,
                     [&] { ++changes; });
    harness.recorder.toggle();
    EXPECT_TRUE(harness.recorder.recording());
    EXPECT_TRUE(ParloCore::isRecordingShortcut);
    harness.recorder.toggle();
    EXPECT_FALSE(harness.recorder.recording());
    EXPECT_FALSE(ParloCore::isRecordingShortcut);
    EXPECT_EQ(harness.removed, std::vector<int>{7});
    EXPECT_EQ(harness.combo, "Fn");
    // One signal for the start and one for the cancel.
    EXPECT_EQ(changes, 2);
}

TEST(ShortcutRecorder, WithoutATokenStillRecordsAndStopsCleanly) {
    RecorderHarness harness(std::nullopt);
    harness.recorder.toggle();
    EXPECT_TRUE(harness.recorder.recording());
    EXPECT_TRUE(harness.installed({KeyModel::keyDown, Key::k, KeyModel::controlFlag, Chars("k")}));
    EXPECT_EQ(harness.combo, "⌃ K");
    EXPECT_FALSE(harness.recorder.recording());
    // The monitor gave no token, so there is nothing to hand back when the recording ends.
    EXPECT_TRUE(harness.removed.empty());
}

TEST(ShortcutRecorder, DestroyedWhileRecordingClearsTheFlag) {
    {
        RecorderHarness harness;
        harness.recorder.toggle();
        EXPECT_TRUE(ParloCore::isRecordingShortcut);
    }
    // The harness went out of scope without stop() or a second toggle(), so the recorder's
    // destruction alone has to reset the flag.
    EXPECT_FALSE(ParloCore::isRecordingShortcut);
}

} // namespace
