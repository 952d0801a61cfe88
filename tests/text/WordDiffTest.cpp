/*
 * Checks the word-by-word comparison of two texts. Each table row runs wordDiff and compares the
 * whole list of segments, in kind, text and order, with one built by the small helpers; describe
 * renders both lists for the failure message. Two further tests cover the splitting into words and
 * rules that must hold for a longer diff.
 */
#include "ParloCore/text/WordDiff.h"

#include <gtest/gtest.h>

using namespace ParloCore;

namespace {

using Kind = DiffSegment::Kind;

DiffSegment same(const QString& text) {
    return {Kind::same, text};
}
DiffSegment added(const QString& text) {
    return {Kind::added, text};
}
DiffSegment removed(const QString& text) {
    return {Kind::removed, text};
}

// Gives one line per list, such as "=a | -b | +x | =c" for the change from "a b c" to "a x c"; an
// empty list gives an empty string.
std::string describe(const QList<DiffSegment>& segments) {
    QStringList parts;
    for (const DiffSegment& segment : segments) {
        const char* sign = segment.kind == Kind::same    ? "="
                           : segment.kind == Kind::added ? "+"
                                                         : "-";
        parts.append(QString::fromLatin1(sign) + segment.text);
    }
    return parts.join(QStringLiteral(" | ")).toStdString();
}

struct DiffCase {
    const char* name;
    // Words found only here are expected as removed, words found only in `to` as added.
    QString from;
    QString to;
    // Where words are replaced, the removed run comes before the added one.
    QList<DiffSegment> expected;
};

class WordDiffCases : public testing::TestWithParam<DiffCase> {};

} // namespace

TEST_P(WordDiffCases, ProducesTheExpectedRuns) {
    const QList<DiffSegment> actual = wordDiff(GetParam().from, GetParam().to);
    EXPECT_EQ(actual, GetParam().expected)
        << "actual: " << describe(actual) << "\nexpected: " << describe(GetParam().expected);
}

// Words in a run are joined by one space whatever separated them, so texts that differ in spacing
// alone give a single same run. Such a run has the spelling of `to`: a precomposed é matches e
// plus U+0301, and the latter comes out. In "swapped" only one word can stay in place: "b" is
// kept, while "a" is removed before it and added after it.
INSTANTIATE_TEST_SUITE_P(
    WordDiff, WordDiffCases,
    testing::Values(
        DiffCase{"empty", "", "", {}}, DiffCase{"whitespaceOnly", "  \n", "\t", {}},
        DiffCase{"literalEmpty", "", "Hello  there\nfriend", {added("Hello there friend")}},
        DiffCase{"shownEmpty", "one two\nthree", "", {removed("one two three")}},
        DiffCase{"spacingOnly", "a  b\nc", "a b c", {same("a b c")}},
        DiffCase{
            "replacedMiddle", "a b c", "a x c", {same("a"), removed("b"), added("x"), same("c")}},
        DiffCase{"twoReplacements",
                 "the quick brown fox",
                 "the slow brown dog",
                 {same("the"), removed("quick"), added("slow"), same("brown"), removed("fox"),
                  added("dog")}},
        DiffCase{"insertedFirst", "a b", "x a", {added("x"), same("a"), removed("b")}},
        DiffCase{"swapped", "a b", "b a", {removed("a"), same("b"), added("a")}},
        DiffCase{"caseAndPunctuationCount", "Hello,", "hello", {removed("Hello,"), added("hello")}},
        DiffCase{"canonicallyEquivalent",
                 QString::fromUtf8("caf\u00e9 ok"),
                 QString::fromUtf8("cafe\u0301 ok"),
                 {same(QString::fromUtf8("cafe\u0301 ok"))}},
        DiffCase{
            "accentOnASpaceIsStillASpace", QString::fromUtf8("a \u0301b"), "a b", {same("a b")}},
        DiffCase{"emojiZwjSequenceIsOneWord",
                 QString::fromUtf8("hi \U0001F468\u200D\U0001F469\u200D\U0001F467 there"),
                 QString::fromUtf8("hi \U0001F468\u200D\U0001F469\u200D\U0001F466 there"),
                 {same("hi"),
                  removed(QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467")),
                  added(QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F466")),
                  same("there")}},
        DiffCase{"unicodeSpacesSeparate",
                 QString::fromUtf8("a\u00a0b\u3000c\u2029d"),
                 "a b c d",
                 {same("a b c d")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitWords, KeepsPunctuationAndDropsEmptyPieces) {
    EXPECT_EQ(splitWords(QStringLiteral("  Hello, world!\n\n")), (QStringList{"Hello,", "world!"}));
    EXPECT_TRUE(splitWords(QString()).isEmpty());
}

TEST(WordDiff, NeighbouringSegmentsAlwaysDifferInKind) {
    const QString from = QStringLiteral("one two three four five six seven eight nine ten");
    const QString to = QStringLiteral("one 2 three 4 five six 7 8 nine ten eleven");
    const QList<DiffSegment> segments = wordDiff(from, to);
    // Two neighbours of one kind would be a single run split in two.
    for (qsizetype i = 1; i < segments.size(); ++i)
        EXPECT_NE(segments[i - 1].kind, segments[i].kind);
    // Same and added runs, in order, must give back the new text. Joining with one space works
    // because `to` has single spaces between its words.
    QStringList rebuilt;
    for (const DiffSegment& segment : segments) {
        if (segment.kind != Kind::removed)
            rebuilt.append(segment.text);
    }
    EXPECT_EQ(rebuilt.join(' '), to);
}
