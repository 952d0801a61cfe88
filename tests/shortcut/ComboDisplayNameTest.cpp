/*
 * Checks how a stored combination, with modifier symbols and spaces, is turned into key names
 * joined by plus signs.
 */
#include "ParloCore/shortcut/ComboDisplayName.h"

#include <gtest/gtest.h>

namespace {

struct DisplayCase {
    const char* name;
    const char* stored;
    const char* shown;
};

// `Fn` is matched as the whole text and by case, so `fn` comes back unchanged, as do words without
// a translation.
const DisplayCase displayCases[] = {
    {"FnIsRightCtrl", "Fn", "Right Ctrl"},
    {"ControlOptionSpace", "⌃ ⌥ Space", "Ctrl+Alt+Space"},
    {"AllFourInStoredOrder", "⌃ ⌥ ⇧ ⌘ A", "Ctrl+Alt+Shift+Super+A"},
    {"DeleteIsBackspace", "⌘ Delete", "Super+Backspace"},
    {"ReturnKeepsItsName", "⌃ Return", "Ctrl+Return"},
    {"UnknownKeyAsStored", "⌥ SS", "Alt+SS"},
    {"EmptyStaysEmpty", "", ""},
    {"LoneWordAsStored", "Space", "Space"},
    {"LowerCaseFnIsNotFn", "fn", "fn"},
};

class ComboDisplayNameTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(ComboDisplayNameTest, ShowsTheLinuxKeyNames) {
    const DisplayCase& c = GetParam();
    EXPECT_EQ(ParloCore::comboDisplayName(QString::fromUtf8(c.stored)).toStdString(), c.shown);
}

// The row name becomes the test's suffix, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Stored, ComboDisplayNameTest, testing::ValuesIn(displayCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
