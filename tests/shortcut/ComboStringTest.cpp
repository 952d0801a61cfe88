/*
 * Checks how a key event becomes the stored text of a combination, and how a single key gets its
 * name. A table of events covers modifier order, named keys and events that give no combination;
 * separate tests cover naming precedence and locale.
 */
#include "ParloCore/shortcut/ComboString.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

namespace KeyModel = ParloCore::KeyModel;
namespace Key = KeyModel::Key;

// An empty `combo` means the event must give no combination at all, which differs from a
// combination with an unknown key, shown as `?`.
struct ComboCase {
    const char* name;
    ParloCore::KeyEvent event;
    std::optional<const char*> combo;
};

using Chars = std::optional<QString>;

// Symbols follow the fixed order ⌃ ⌥ ⇧ ⌘ however the flags were combined. Control, option or
// command is needed: shift or fn alone gives nothing. Upper-casing may lengthen the text, as ß
// becomes SS.
const ComboCase comboCases[] = {
    {"ControlOptionSpace",
     {KeyModel::keyDown, Key::space, KeyModel::controlFlag | KeyModel::optionFlag, Chars(" ")},
     "⌃ ⌥ Space"},
    {"ShiftCommandLowerK",
     {KeyModel::keyDown, Key::k, KeyModel::commandFlag | KeyModel::shiftFlag, Chars("k")},
     "⇧ ⌘ K"},
    {"AllFourInFixedOrder",
     {KeyModel::keyDown, Key::a,
      KeyModel::commandFlag | KeyModel::shiftFlag | KeyModel::optionFlag | KeyModel::controlFlag,
      Chars("a")},
     "⌃ ⌥ ⇧ ⌘ A"},
    {"ControlReturn",
     {KeyModel::keyDown, Key::returnKey, KeyModel::controlFlag, Chars("\r")},
     "⌃ Return"},
    {"OptionTab", {KeyModel::keyDown, Key::tab, KeyModel::optionFlag, Chars("\t")}, "⌥ Tab"},
    {"CommandDelete",
     {KeyModel::keyDown, Key::deleteKey, KeyModel::commandFlag, Chars("\b")},
     "⌘ Delete"},
    {"NoCharacters", {KeyModel::keyDown, Key::f5, KeyModel::commandFlag, std::nullopt}, "⌘ ?"},
    {"EmptyCharacters", {KeyModel::keyDown, Key::f5, KeyModel::commandFlag, Chars("")}, "⌘ ?"},
    {"FullUpperCasing", {KeyModel::keyDown, Key::s, KeyModel::optionFlag, Chars("ß")}, "⌥ SS"},
    {"FnAndCapsLockFlagsAddNoSymbol",
     {KeyModel::keyDown, Key::k,
      KeyModel::controlFlag | KeyModel::secondaryFnFlag | KeyModel::capsLockFlag, Chars("k")},
     "⌃ K"},
    {"ShiftAloneIsNoCombination",
     {KeyModel::keyDown, Key::a, KeyModel::shiftFlag, Chars("a")},
     std::nullopt},
    {"NoModifierIsNoCombination", {KeyModel::keyDown, Key::a, 0, Chars("a")}, std::nullopt},
    {"FnAloneIsNoCombination",
     {KeyModel::keyDown, Key::a, KeyModel::secondaryFnFlag, Chars("a")},
     std::nullopt},
};

class ComboStringCase : public testing::TestWithParam<ComboCase> {};

TEST_P(ComboStringCase, BuildsTheStoredForm) {
    const ComboCase& c = GetParam();
    const std::optional<QString> combo = ParloCore::comboString(c.event);
    if (!c.combo) {
        // The message is built only when the check fails, so `combo` does hold a value when it is
        // dereferenced.
        EXPECT_FALSE(combo.has_value()) << combo->toStdString();
        return;
    }
    // ASSERT stops here because the next line dereferences the value.
    ASSERT_TRUE(combo.has_value());
    EXPECT_EQ(combo->toStdString(), *c.combo);
}

INSTANTIATE_TEST_SUITE_P(Combinations, ComboStringCase, testing::ValuesIn(comboCases),
                         [](const testing::TestParamInfo<ComboCase>& info) {
                             return std::string(info.param.name);
                         });

// Space is named by its code even if the event carries "x"; an ordinary key takes its characters,
// and without them becomes `?`.
TEST(KeyName, NamedKeysWinOverCharacters) {
    EXPECT_EQ(ParloCore::keyName({KeyModel::keyDown, Key::space, 0, Chars("x")}), "Space");
    EXPECT_EQ(ParloCore::keyName({KeyModel::keyDown, Key::k, 0, Chars("é")}), "É");
    EXPECT_EQ(ParloCore::keyName({KeyModel::keyDown, Key::k, 0, std::nullopt}), "?");
}

TEST(KeyName, UpperCasingIgnoresTheUserLocale) {
    const QLocale previous;
    // Turkish rules would turn "i" into a dotted capital İ, so a locale-aware conversion would
    // fail here.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const QString name = ParloCore::keyName({KeyModel::keyDown, Key::i, 0, Chars("i")});
    // The default locale is process-wide, so it is restored before the check.
    QLocale::setDefault(previous);
    EXPECT_EQ(name, "I");
}

} // namespace
