/*
 * Checks the filter that turns arbitrary text into text that can be typed. A table pairs inputs
 * with the exact output expected of TypeableText::from, so a row fails both when a control stays
 * and when a harmless character is lost. A separate test covers the length bound, which may cut
 * only between whole characters as a reader sees them.
 */
#include "support/QtPrinters.h"

#include "ParloCore/text/TypeableText.h"

#include <gtest/gtest.h>

using namespace ParloCore;
using namespace Qt::StringLiterals;

namespace {

struct HostileCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    QString text;
    QString typeable;
};

class HostileText : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileText, KeepsNothingThatActsAsAKey) {
    EXPECT_EQ(TypeableText::from(GetParam().text), GetParam().typeable);
}

// Family (ZWJ sequence), thumbs up with skin tone, flag, heart with variation selector.
const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
const QString thumbsUp = u"\U0001F44D\U0001F3FD"_s;
const QString flag = u"\U0001F1E9\U0001F1EA"_s;
const QString heart = u"\u2764\uFE0F"_s;

// Only the control itself goes: of ESC [ A, the "[A" stays as plain text. CRLF is one line break,
// so "\n\r\n" gives two. Some literals are cut after a hex escape because \x takes all the hex
// digits that follow: "\x03b" would be U+003B. The _s suffix carries the length, so a NUL in a
// literal does reach the filter.
INSTANTIATE_TEST_SUITE_P(
    TypeableText, HostileText,
    testing::Values(HostileCase{"plain", u"Hello, world."_s, u"Hello, world."_s},
                    HostileCase{"escapeSequenceAndReturn", u"ok\x1b[A\r"_s, u"ok[A\n"_s},
                    HostileCase{"interruptEndBackspace",
                                u"a\x03"_s
                                u"b\x04"_s
                                u"c\x08"_s
                                u"d"_s,
                                u"abcd"_s},
                    HostileCase{"lineEnds", u"one\r\ntwo\rthree\n\r\n"_s, u"one\ntwo\nthree\n\n"_s},
                    HostileCase{"nul", u"a\0b"_s, u"ab"_s},
                    HostileCase{"tabKept", u"a\tb"_s, u"a\tb"_s},
                    HostileCase{"deleteAndC1",
                                u"a\x7f\u0085\u009b"_s
                                u"b"_s,
                                u"ab"_s},
                    HostileCase{"bidiControls",
                                u"abc\u202E"_s
                                u"def\u2066x\u2069\u202A\u202C"_s,
                                u"abcdefx"_s},
                    HostileCase{"directionMarksKept", u"\u05E9\u05DC\u05D5\u05DD\u200F!"_s,
                                u"\u05E9\u05DC\u05D5\u05DD\u200F!"_s},
                    HostileCase{"loneSurrogates",
                                u"a\xD800"
                                u"b\xDC00"_s,
                                u"ab"_s},
                    HostileCase{"emojiAmongControls",
                                u"\x1b"_s + family + u"\r\n"_s + thumbsUp + u"\u202E"_s + flag +
                                    heart + u"\x03"_s,
                                family + u"\n"_s + thumbsUp + flag + heart},
                    HostileCase{"combiningMarks", u"e\u0301\u0323 \u0915\u094D\u0937\u0000"_s,
                                u"e\u0301\u0323 \u0915\u094D\u0937"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypeableText, IsBoundedAtACharacterBoundary) {
    const QString limit(TypeableText::maximumLength, u'a');
    EXPECT_EQ(TypeableText::from(limit), limit);
    EXPECT_EQ(TypeableText::from(limit + u'b'), limit);
    EXPECT_EQ(TypeableText::from(QString(3'000'000, u'x')).size(), TypeableText::maximumLength);

    // Leaves room for one UTF-16 unit: enough for the "e" without its accent, or for half of the
    // emoji's surrogate pair.
    const QString shortOne = limit.first(TypeableText::maximumLength - 1);
    // The bound falls inside an accented letter, inside a surrogate pair, inside a ZWJ sequence.
    EXPECT_EQ(TypeableText::from(shortOne + u"e\u0301"_s), shortOne);
    EXPECT_EQ(TypeableText::from(shortOne + u"\U0001F600"_s), shortOne);
    // Four units are free and the family takes eight, so a plain cut would keep the man, a joiner
    // and half of the woman.
    EXPECT_EQ(TypeableText::from(shortOne.first(shortOne.size() - 3) + family),
              shortOne.first(shortOne.size() - 3));
    // Dropped controls do not count towards the bound.
    EXPECT_EQ(TypeableText::from(u"\x1b"_s + limit), limit);
}

} // namespace
