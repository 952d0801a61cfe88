/*
 * Pins down how text is cut into pieces for typing and how its length is counted: in UTF-16 units,
 * code points, user-perceived characters and Backspaces. The limit for split is in UTF-16 units,
 * yet the cuts fall between user-perceived characters, so a chunk may be shorter than the limit
 * or, for one long character, longer. The constants below have different lengths in these
 * measures, which is what tells the counts apart.
 */
#include "Parlo/typing/TypingChunks.h"

#include <gtest/gtest.h>

using Parlo::TypingChunks;

namespace {

// Four emoji of two units each and three one-unit joiners: 4 × 2 + 3 = 11.
const QString family = QString::fromUtf8("👨‍👩‍👧‍👦"); // 7 code points, 11 units
const QString longFlagSequence =
    QString::fromUtf8("🏴󠁧󠁢󠁳󠁣󠁴󠁿"); // 7 code points, 14 units
const QString decomposedE = QStringLiteral("e\u0301");

struct ChunkCase {
    const char* name;
    QString text;
    QList<qsizetype> chunkSizes;
};

TEST(TypingChunks, SplitsAtTheUnitLimitWithoutBreakingCharacters) {
    const QString sixteen(16, QLatin1Char('a'));
    const QString fifteen(15, QLatin1Char('b'));
    const QString emoji = QString::fromUtf8("😀");
    const QString familyTwice = family + family;
    // The limit is 16. After 15 units a two-unit emoji would reach 17, so it moves on whole and
    // leaves {15, 2}; after 14 it just fits. A tab or line break ends the chunk before it however
    // short that is, and CR LF stays together as two units.
    const QList<ChunkCase> cases = {
        {"empty", QString(), {}},
        {"sixteen one-unit characters", sixteen, {16}},
        {"seventeen one-unit characters", sixteen + QLatin1Char('c'), {16, 1}},
        {"fifteen then a two-unit emoji", fifteen + emoji, {15, 2}},
        {"fourteen then a two-unit emoji", QString(14, QLatin1Char('d')) + emoji, {16}},
        {"family emoji after text", QStringLiteral("abcdef") + family, {6, 11}},
        {"two families", familyTwice, {11, 11}},
        {"decomposed accent stays with its letter",
         QString(15, QLatin1Char('x')) + decomposedE,
         {15, 2}},
        {"a line break is a chunk of its own", QStringLiteral("ab\r\ncd"), {2, 2, 2}},
        {"a tab is a chunk of its own", QStringLiteral("a\tb\t"), {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        const auto chunks = TypingChunks::split(c.text, 16);
        QList<qsizetype> sizes;
        for (const auto& chunk : chunks)
            sizes.append(chunk.size());
        EXPECT_EQ(sizes, c.chunkSizes) << c.name;
        EXPECT_EQ(chunks.join(QString()), c.text) << c.name;
    }
}

TEST(TypingChunks, CharacterLongerThanAChunkStandsAlone) {
    // 14 units plus three variation selectors make 17, one over the limit. The two asserts make
    // sure of that and that it still counts as one character, without which the split below would
    // prove nothing.
    const QString longCharacter = longFlagSequence + QString(3, QChar(0xfe0f));
    ASSERT_GT(longCharacter.size(), 16);
    ASSERT_EQ(TypingChunks::characterCount(longCharacter), 1);
    const auto chunks =
        TypingChunks::split(QStringLiteral("ab") + longCharacter + QStringLiteral("cd"), 16);
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0], QStringLiteral("ab"));
    EXPECT_EQ(chunks[1], longCharacter);
    EXPECT_EQ(chunks[2], QStringLiteral("cd"));
}

TEST(TypingChunks, CountsUserPerceivedCharacters) {
    const QList<std::pair<QString, qsizetype>> cases = {
        {QString(), 0}, {QString::fromUtf8("caf\u00e9s"), 5}, {QStringLiteral("cafe\u0301s"), 5},
        {family, 1},    {QStringLiteral("a\r\nb"), 3},        {QString::fromUtf8("日本語"), 3},
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(TypingChunks::characterCount(text), count) << text.toStdString();
}

// mostBackspaces counts code points after full canonical decomposition, so it is at least
// codePointCount. For "a≠b" that is 1 + 2 + 1 = 4 against 3 code points.
TEST(TypingChunks, CountsTheMostBackspacesFromCanonicalDecompositions) {
    struct Case {
        const char* name;
        QString text;
        qsizetype codePoints;
        qsizetype mostBackspaces;
    };
    const QList<Case> cases = {
        {"plain", QStringLiteral("abc"), 3, 3},
        {"not-equal decomposes into = and a mark", QStringLiteral("\u2260"), 1, 2},
        {"precomposed e acute", QStringLiteral("\u00e9"), 1, 2},
        {"already decomposed e acute", decomposedE, 2, 2},
        {"Hangul syllable decomposes into jamo", QStringLiteral("\ud55c"), 1, 3},
        {"family emoji: its code points", family, 7, 7},
        {"no decomposition", QString::fromUtf8("日本"), 2, 2},
        {"mixed", QStringLiteral("a\u2260b"), 3, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypingChunks::codePointCount(c.text), c.codePoints) << c.name;
        EXPECT_EQ(TypingChunks::mostBackspaces(c.text), c.mostBackspaces) << c.name;
    }
}

} // namespace
