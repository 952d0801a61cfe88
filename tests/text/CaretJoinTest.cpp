/*
 * Checks how caretJoin() fits a new text to what stands before the caret: whether a space goes in
 * front and whether the first letter is lowered. One parameterised test runs every row of four
 * tables, which are grouped by expected outcome, and a separate test covers a text of several
 * sentences. The row's name becomes part of the test name, so it must be unique within its table
 * and hold just letters, digits or underscores.
 */
#include "support/QtPrinters.h"

#include "ParloCore/text/CaretJoin.h"

#include <gtest/gtest.h>

using namespace ParloCore;
using namespace Qt::StringLiterals;

namespace {

// `before` tells an unknown context (nullopt) from an empty field (""). `typed` is the whole
// expected result, with any leading space. `kept` lists terms whose capitals must survive, and
// most rows leave it empty.
struct CaretCase {
    const char* name;
    std::optional<QString> before;
    QString text;
    QString typed;
    QStringList kept = {};
};

class CaretContext : public testing::TestWithParam<CaretCase> {};

TEST_P(CaretContext, FitsTheTextToWhatPrecedesTheCaret) {
    const CaretCase& c = GetParam();
    EXPECT_EQ(caretJoin(c.text, c.before, c.kept), c.typed);
}

// The text must come back unchanged, for different reasons: no known context, the start of a field
// or line, an opening mark before the caret, a text that brings its own space or punctuation, or a
// script written without spaces. Spaces after a line break still count as the start of a line. In
// the last row the Latin word before the caret would call for a space, but the Chinese text
// decides.
INSTANTIATE_TEST_SUITE_P(
    NothingAdded, CaretContext,
    testing::Values(
        CaretCase{"unknown", std::nullopt, u"He was"_s, u"He was"_s},
        CaretCase{"startOfField", u""_s, u"He was"_s, u"He was"_s},
        CaretCase{"afterLineBreak", u"how about\n"_s, u"He was"_s, u"He was"_s},
        CaretCase{"afterSpacesOnANewLine", u"done.\n  "_s, u"He was"_s, u"He was"_s},
        CaretCase{"afterOpeningBracket", u"see ("_s, u"Page two"_s, u"Page two"_s},
        CaretCase{"afterOpeningQuote", u"she said \""_s, u"Hello"_s, u"Hello"_s},
        CaretCase{"textStartsWithPunctuation", u"word"_s, u", and more"_s, u", and more"_s},
        CaretCase{"textStartsWithSpace", u"word"_s, u" more"_s, u" more"_s},
        CaretCase{"japanese", u"\u65E5\u672C\u8A9E"_s, u"\u30C6\u30B9\u30C8"_s,
                  u"\u30C6\u30B9\u30C8"_s},
        CaretCase{"chineseAfterLatin", u"word"_s, u"\u4E2D\u6587"_s, u"\u4E2D\u6587"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// The first letter is lowered in each row, and a space is added unless whitespace is already
// there: "how about" gives " he was", "how about " gives "he was". The accent row ends in a
// combining mark, which must count as part of the letter before it. A closing quote or bracket
// without an end mark inside does not end the sentence.
INSTANTIATE_TEST_SUITE_P(
    SentenceGoesOn, CaretContext,
    testing::Values(CaretCase{"afterLetter", u"how about"_s, u"He was"_s, u" he was"_s},
                    CaretCase{"afterSpace", u"how about "_s, u"He was"_s, u"he was"_s},
                    CaretCase{"afterTab", u"name\t"_s, u"Smith"_s, u"smith"_s},
                    CaretCase{"afterDigit", u"page 5"_s, u"Apples"_s, u" apples"_s},
                    CaretCase{"afterComma", u"first,"_s, u"Second"_s, u" second"_s},
                    CaretCase{"afterColon", u"Note:"_s, u"Buy milk"_s, u" buy milk"_s},
                    CaretCase{"afterClosingBracket", u"(see above)"_s, u"Then"_s, u" then"_s},
                    CaretCase{"afterClosingQuote", u"she said \"no\""_s, u"Then"_s, u" then"_s},
                    CaretCase{"afterGermanLetter", u"Stra\u00DFe"_s, u"Und dann"_s, u" und dann"_s},
                    CaretCase{"afterCyrillic", u"\u041F\u0440\u0438\u0432\u0435\u0442"_s,
                              u"\u041C\u0438\u0440"_s, u" \u043C\u0438\u0440"_s},
                    CaretCase{"afterAccent", u"cafe\u0301"_s, u"Noir"_s, u" noir"_s},
                    CaretCase{"punctuationInsideTheWord", u"well"_s, u"Hello, world"_s,
                              u" hello, world"_s},
                    CaretCase{"alreadyLowerCase", u"and"_s, u"then"_s, u" then"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the capital stays and just the space is in question, so "Stop! " adds none. In the quoted
// row the full stop inside the closing quote ends the sentence, unlike "no" in quotes in the table
// above.
INSTANTIATE_TEST_SUITE_P(
    SentenceEnded, CaretContext,
    testing::Values(CaretCase{"afterFullStop", u"Fine."_s, u"He was"_s, u" He was"_s},
                    CaretCase{"afterQuestionMark", u"Really?"_s, u"Yes"_s, u" Yes"_s},
                    CaretCase{"afterExclamationAndSpace", u"Stop! "_s, u"Now"_s, u"Now"_s},
                    CaretCase{"afterQuotedSentence", u"\"No.\""_s, u"Then"_s, u" Then"_s},
                    CaretCase{"afterEllipsis", u"well\u2026"_s, u"Maybe"_s, u" Maybe"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// What precedes the caret would lower the first letter in each row, so the capital is kept because
// of the text or the terms in `kept`. The evidence is the word "I", a second capital inside the
// word, a listed term or its first word, or the same word with a capital later in mid-sentence.
INSTANTIATE_TEST_SUITE_P(
    CapitalKept, CaretContext,
    testing::Values(
        CaretCase{"firstPersonI", u"so"_s, u"I think"_s, u" I think"_s},
        CaretCase{"contraction", u"so"_s, u"I'm here"_s, u" I'm here"_s},
        CaretCase{"acronym", u"so"_s, u"NASA said"_s, u" NASA said"_s},
        CaretCase{"innerCapital", u"so"_s, u"McDonald said"_s, u" McDonald said"_s},
        CaretCase{"dictionaryTerm", u"so"_s, u"Parlo works"_s, u" Parlo works"_s, {u"Parlo"_s}},
        CaretCase{
            "wordOfADictionaryTerm", u"in"_s, u"New York."_s, u" New York."_s, {u"New York"_s}},
        CaretCase{"capitalisedLaterInTheText", u"so"_s, u"Paris is nice, and Paris"_s,
                  u" Paris is nice, and Paris"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// The later capitals follow a full stop and a line break, where any word would have one, so they
// don't show that the word is a name. Just the first word is lowered; the other two stay as they
// are.
TEST(CaretJoin, AWordCapitalisedOnlyAtSentenceStartsIsLowered) {
    EXPECT_EQ(caretJoin(u"Paris. Paris\nParis"_s, u"in"_s, {}), u" paris. Paris\nParis"_s);
}

} // namespace
