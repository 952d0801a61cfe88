#include "Parlo/platform/typer/x11/UnicodeKeysyms.h"

#include <gtest/gtest.h>

using Parlo::UnicodeKeysyms;

namespace {

TEST(UnicodeKeysyms, MapsCodePointsToKeysyms) {
    const std::vector<std::pair<char32_t, unsigned long>> cases = {
        {U'a', 0x61},
        {U' ', 0x20},
        {U'~', 0x7e},
        {0xa0, 0xa0},         // no-break space: Latin-1
        {0xe9, 0xe9},         // é: Latin-1
        {0xff, 0xff},         // ÿ: last Latin-1
        {0x7f, 0},            // delete control: no key
        {0x85, 0},            // C1 control: no key
        {0x1b, 0},            // escape: no key
        {0x03, 0},            // ^C: no key
        {0x08, 0},            // backspace: no key
        {0x00, 0},            // NUL: no key
        {0xa1, 0xa1},         // ¡: first printable Latin-1 after the C1 controls
        {0x20ac, 0x10020ac},  // €
        {0x0301, 0x1000301},  // combining acute
        {0x05d0, 0x10005d0},  // Hebrew alef
        {0x1f600, 0x101f600}, // 😀
        {U'\n', UnicodeKeysyms::returnKey},
        {U'\r', UnicodeKeysyms::returnKey},
        {U'\t', UnicodeKeysyms::tabKey},
    };
    for (const auto& [codePoint, keysym] : cases)
        EXPECT_EQ(UnicodeKeysyms::forCodePoint(codePoint), keysym)
            << std::hex << quint32(codePoint);
}

TEST(UnicodeKeysyms, TypesOneKeyPerCodePointAndOneReturnPerLineBreak) {
    const auto keysyms = UnicodeKeysyms::forText(QString::fromUtf8("a\r\nb\n\rc😀"));
    const std::vector<unsigned long> expected = {0x61,
                                                 UnicodeKeysyms::returnKey,
                                                 0x62,
                                                 UnicodeKeysyms::returnKey,
                                                 UnicodeKeysyms::returnKey,
                                                 0x63,
                                                 0x101f600};
    EXPECT_EQ(keysyms, expected);
}

TEST(UnicodeKeysyms, ControlCharactersBecomeNoKey) {
    const auto keysyms = UnicodeKeysyms::forText(QStringLiteral("ok\u001b[A\u0003\u0004\u0008x"));
    const std::vector<unsigned long> expected = {0x6f, 0x6b, 0x5b, 0x41, 0x78};
    EXPECT_EQ(keysyms, expected);
}

} // namespace
