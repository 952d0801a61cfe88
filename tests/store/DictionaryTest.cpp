/*
 * Exercises the dictionary on an in-memory store, from a single term up to whole files. A term is
 * trimmed and checked, and its normalized form then decides whether it is already there: inserting
 * a known term hands back the stored entry, while renaming to one fails. Import puts a text's
 * lines through the same rules and counts what it skips instead of failing, and export writes
 * sorted text that import can read back. Reading a file and decoding its bytes are separate steps
 * before import, with errors of another type.
 */
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/store/DictionaryEntry.h"
#include "ParloCore/store/DictionaryError.h"
#include "ParloCore/store/DictionaryOperations.h"
#include "ParloCore/store/Store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace ParloCore;

namespace {

// Keeps the order in which the context returns the entries. The tests compare whole lists, so they
// rely on that being the order of insertion.
QStringList storedTerms(ModelContext& context) {
    QStringList terms;
    for (const auto* entry : context.fetch<DictionaryEntry>())
        terms.append(entry->term());
    return terms;
}

// Gives the case of a DictionaryError, or nothing when the operation went through. Other
// exceptions aren't caught, so they fail the test instead of passing for an expected refusal.
std::optional<DictionaryError::Case> failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const DictionaryError& error) {
        return error.which();
    }
    return std::nullopt;
}

// Each test gets a new, empty store. `context_` is bound to the store's own context, so it has to
// be declared after `store_`.
class DictionaryTest : public testing::Test {
protected:
    std::unique_ptr<Store> store_ = Store::openInMemory();
    ModelContext& context_ = store_->mainContext();
};

TEST(DictionaryNormalizeTest, trimsTheWhiteSpaceSetAndLowerCasesForEveryLocale) {
    struct Case {
        QString term;
        QString normalized;
    };
    const Case cases[] = {
        {QStringLiteral("  Xcode  "), QStringLiteral("xcode")},
        {QStringLiteral("\t\n\v\f\r\u0085\u00a0\u2003\u2028\u2029New  York\u3000"),
         QStringLiteral("new  york")},
        {QStringLiteral("\u200bZero"), QStringLiteral("\u200bzero")},   // not white space
        {QStringLiteral("İSTANBUL"), QStringLiteral("i\u0307stanbul")}, // not the Turkish rule
        {QStringLiteral("ΣΟΦΟΣ"), QStringLiteral("σοφος")},
        {QStringLiteral("Straße"), QStringLiteral("straße")},
        {QStringLiteral("𐐀"), QStringLiteral("𐐨")}, // outside the basic plane
    };
    for (const Case& each : cases)
        EXPECT_EQ(DictionaryEntry::normalize(each.term), each.normalized)
            << each.term.toStdString();
}

TEST(DictionaryErrorTest, describesEveryCase) {
    EXPECT_EQ(DictionaryError(DictionaryError::Case::empty).description(),
              QStringLiteral("Enter a word or name."));
    EXPECT_EQ(DictionaryError(DictionaryError::Case::tooLong).description(),
              QStringLiteral("Terms are limited to 100 characters."));
    EXPECT_EQ(DictionaryError(DictionaryError::Case::duplicate).description(),
              QStringLiteral("That term is already in the dictionary."));
    EXPECT_EQ(DictionaryError(DictionaryError::Case::controlCharacter).description(),
              QStringLiteral("Terms can't contain line breaks, tabs or other invisible control "
                             "characters."));
    EXPECT_EQ(DictionaryError(DictionaryError::Case::empty),
              DictionaryError(DictionaryError::Case::empty));
}

TEST_F(DictionaryTest, insertTrimsAndFindsDuplicatesInOtherLetterCase) {
    DictionaryEntry* xcode = insertDictionaryEntry(QStringLiteral("  Xcode  "), context_);
    EXPECT_EQ(xcode->term(), QStringLiteral("Xcode"));
    EXPECT_EQ(xcode->normalizedTerm(), QStringLiteral("xcode"));
    // Returns the stored entry and not an error, and leaves its spelling as first entered: "XCODE"
    // doesn't replace "Xcode".
    EXPECT_EQ(insertDictionaryEntry(QStringLiteral("XCODE"), context_), xcode);
    EXPECT_EQ(storedTerms(context_), QStringList({"Xcode"}));
}

TEST_F(DictionaryTest, termsAreLimitedTo100UserPerceivedCharacters) {
    // Two UTF-16 units that count as one character, so 100 of them are 200 units. The flag below
    // takes four units, so 100 of those are 400. A limit measured with QString::size() would
    // refuse both.
    const QString accented = QStringLiteral("e\u0301"); // decomposed é
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    struct Case {
        const char* name;
        QString term;
        std::optional<DictionaryError::Case> failure;
    };
    // Trimming comes before counting, so the spaces around 100 letters don't matter. Each accepted
    // term uses characters of its own, because a repeated one would return the stored entry and
    // upset the count below.
    const Case cases[] = {
        {"100 letters", QString(100, u'a'), std::nullopt},
        {"101 letters", QString(101, u'b'), DictionaryError::Case::tooLong},
        {"100 with spaces around",
         QStringLiteral("  ") + QString(100, u'c') + QStringLiteral(" \t"), std::nullopt},
        {"100 decomposed accents", accented.repeated(100), std::nullopt},
        {"101 decomposed accents", accented.repeated(101), DictionaryError::Case::tooLong},
        {"100 flags", flag.repeated(100), std::nullopt},
        {"101 flags", flag.repeated(101), DictionaryError::Case::tooLong},
        {"spaces and tabs only", QStringLiteral("  \t \t"), DictionaryError::Case::empty},
        {"nothing", QString(), DictionaryError::Case::empty},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(failureOf([&] { insertDictionaryEntry(each.term, context_); }), each.failure)
            << each.name;
    }
    // The four accepted terms: 100 letters, 100 letters with spaces around, 100 accents and 100
    // flags.
    EXPECT_EQ(context_.count<DictionaryEntry>(), 4);
}

TEST_F(DictionaryTest, termsWithControlCharactersOrTooManyCodePointsAreRefused) {
    const auto control = DictionaryError::Case::controlCharacter;
    struct Case {
        const char* name;
        QString term;
        std::optional<DictionaryError::Case> failure;
    };
    // Trimming comes first here too, so line breaks at the ends are fine while the same ones
    // inside are refused. Marks that change the direction of text are refused along with the
    // control characters, but the zero-width joiner is allowed, as emoji are built with it. The
    // letter with 20,000 marks is a single character to the reader, so a second limit on code
    // points has to catch it.
    const Case cases[] = {
        {"line feed inside", QStringLiteral("two\nlines"), control},
        {"tab inside", QStringLiteral("a\tb"), control},
        {"NUL", QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), control},
        {"escape", QStringLiteral("\x1b[31mred"), control},
        {"delete", QStringLiteral("a\x7f"), control},
        {"C1 control", QStringLiteral("a\u0085b"), control},
        {"right-to-left override", QStringLiteral("evil\u202Etxt.exe"), control},
        {"first strong isolate", QStringLiteral("a\u2068b"), control},
        {"line separator inside", QStringLiteral("a\u2028b"), control},
        {"paragraph separator inside", QStringLiteral("a\u2029b"), control},
        {"newlines around are trimmed", QStringLiteral("\n\r\nPlain\n"), std::nullopt},
        {"zero-width joiner in an emoji", QStringLiteral("\U0001F469\u200D\U0001F4BB"),
         std::nullopt},
        {"one letter with 20,000 combining marks",
         QStringLiteral("a") + QStringLiteral("\u0301").repeated(20000),
         DictionaryError::Case::tooLong},
        {"one letter with 3 combining marks", QStringLiteral("a\u0301\u0302\u0303"), std::nullopt},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(failureOf([&] { insertDictionaryEntry(each.term, context_); }), each.failure)
            << each.name;
    }
    EXPECT_EQ(context_.count<DictionaryEntry>(), 3);
    // "Plain" was stored by the loop, so this fetches that entry and adds none. The rename goes
    // through the same check as an insert, and a refused one leaves the term alone.
    DictionaryEntry* plain = insertDictionaryEntry(QStringLiteral("Plain"), context_);
    EXPECT_EQ(failureOf([&] { updateDictionaryEntry(*plain, QStringLiteral("a\nb"), context_); }),
              control);
    EXPECT_EQ(plain->term(), QStringLiteral("Plain"));
}

TEST_F(DictionaryTest, canonicallyEquivalentSpellingsAreOneTerm) {
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // Stored in decomposed form, yet its normalized form is the composed one. That is why the
    // composed spelling finds it, even in capitals.
    DictionaryEntry* first = insertDictionaryEntry(decomposed, context_);
    EXPECT_EQ(first->normalizedTerm(), composed);
    EXPECT_EQ(insertDictionaryEntry(composed.toUpper(), context_), first);
    EXPECT_EQ(context_.count<DictionaryEntry>(), 1);
    DictionaryEntry* other = insertDictionaryEntry(QStringLiteral("Tea"), context_);
    // Unlike an insert, a rename can't hand back the other entry, so meeting an existing term is
    // an error.
    EXPECT_EQ(failureOf([&] { updateDictionaryEntry(*other, composed, context_); }),
              DictionaryError::Case::duplicate);
}

TEST_F(DictionaryTest, renamingChecksOtherEntriesOnly) {
    DictionaryEntry* iphone = insertDictionaryEntry(QStringLiteral("iphone"), context_);
    const QDateTime created = iphone->createdAt();
    // Both spellings normalize to "iphone", so a search for duplicates that included the entry
    // itself would refuse this change of case.
    updateDictionaryEntry(*iphone, QStringLiteral("iPhone"), context_);
    EXPECT_EQ(iphone->term(), QStringLiteral("iPhone"));
    EXPECT_EQ(iphone->createdAt(), created);
    // Not a strict comparison, since both times may fall on the same tick of the clock.
    EXPECT_GE(iphone->updatedAt(), created);

    insertDictionaryEntry(QStringLiteral("Xcode"), context_);
    DictionaryEntry* kubernetes = insertDictionaryEntry(QStringLiteral("Kubernetes"), context_);
    struct Case {
        QString term;
        DictionaryError::Case failure;
    };
    const Case cases[] = {
        {QStringLiteral("xcode"), DictionaryError::Case::duplicate},
        {QStringLiteral(" "), DictionaryError::Case::empty},
        {QString(101, u'k'), DictionaryError::Case::tooLong},
    };
    // A refused rename must change neither form of the term. If just one of them changed, later
    // searches for duplicates would go by a form that doesn't match the text.
    for (const Case& each : cases) {
        EXPECT_EQ(failureOf([&] { updateDictionaryEntry(*kubernetes, each.term, context_); }),
                  each.failure);
        EXPECT_EQ(kubernetes->term(), QStringLiteral("Kubernetes"));
        EXPECT_EQ(kubernetes->normalizedTerm(), QStringLiteral("kubernetes"));
    }
}

TEST_F(DictionaryTest, importCountsAddedAndSkippedLines) {
    // The empty line between the pairs, the two spaces and foo are skipped.
    const QString text = QStringLiteral("Foo\r\n\r\n  \nfoo\nBar");
    // The counts are lines added, then lines skipped. A carriage return with its line feed is one
    // line break; taken as two, it would add to the skipped lines.
    EXPECT_EQ(importDictionary(text, context_), (DictionaryImportCounts{2, 3}));
    EXPECT_EQ(storedTerms(context_), QStringList({"Foo", "Bar"}));
}

TEST_F(DictionaryTest, importSplitsAtEveryNewline) {
    // Seven different single separators part a to h. The two CR LF pairs before i then enclose one
    // empty line, which is the one skipped.
    const QString text = QStringLiteral("a\rb\nc\vd\fe\u0085f\u2028g\u2029h\r\n\r\ni");
    EXPECT_EQ(importDictionary(text, context_), (DictionaryImportCounts{9, 1}));
    EXPECT_EQ(storedTerms(context_), QStringList({"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
    // Neither line stops the import: the first is too long by one character, and "A" is already
    // there as "a".
    EXPECT_EQ(importDictionary(QString(101, u'x') + QStringLiteral("\nA"), context_),
              (DictionaryImportCounts{0, 2}));
}

TEST_F(DictionaryTest, importCountsEverySkippedLineButNotTheEndAfterTheLast) {
    struct Case {
        const char* name;
        QString text;
        DictionaryImportCounts counts;
    };
    // In the first case Austen, Dashwood, Bennet and Darcy are added; dashwood, the blank line,
    // the 300 letters and AUSTEN are skipped. A line feed ends a line and doesn't start another,
    // so "Emma\n" is one line and "Emma\n\n" is two.
    const Case cases[] = {
        {"two duplicates, a blank, a long line and four new",
         QStringLiteral("Austen\nDashwood\ndashwood\n\n") + QString(300, u'x') +
             QStringLiteral("\nBennet\nAUSTEN\nDarcy\n"),
         {4, 4}},
        {"a final line feed", QStringLiteral("Emma\n"), {1, 0}},
        {"a final empty line", QStringLiteral("Emma\n\n"), {1, 1}},
        {"nothing", QString(), {0, 0}},
        {"only a line feed", QStringLiteral("\n"), {0, 1}},
    };
    for (const Case& c : cases) {
        // A store for each case, as "Emma" would otherwise be a duplicate the second time.
        auto store = Store::openInMemory();
        EXPECT_EQ(importDictionary(c.text, store->mainContext()), c.counts) << c.name;
    }
}

TEST_F(DictionaryTest, exportIsInLocalizedStandardOrderWithAFinalLineFeed) {
    // With no entries the final line feed is still written, so the export is never an empty text.
    EXPECT_EQ(exportDictionary(context_), QStringLiteral("\n"));
    for (const char* term : {"item10", "Item9", "apple"})
        insertDictionaryEntry(QString::fromLatin1(term), context_);
    // Letter case is ignored and digits compare as numbers, so 9 comes before 10. By character
    // codes "Item9" would come first, ahead of "apple".
    EXPECT_EQ(exportDictionary(context_), QStringLiteral("apple\nItem9\nitem10\n"));
}

TEST_F(DictionaryTest, anExportedFileRecreatesEveryTerm) {
    for (const char* term : {"Zoë", "naïve café", "C++", "O'Brien", "🇫🇷 Paris", "x2", "x10"})
        insertDictionaryEntry(QString::fromUtf8(term), context_);
    const QString text = exportDictionary(context_);
    auto other = Store::openInMemory();
    const QString decoded = decodeDictionaryFile(text.toUtf8());
    // Seven terms added and none skipped: the final line feed of the export doesn't count as a
    // line. Exporting the second store again then shows that spelling and order survived as well.
    EXPECT_EQ(importDictionary(decoded, other->mainContext()), (DictionaryImportCounts{7, 0}));
    EXPECT_EQ(exportDictionary(other->mainContext()), text);
}

TEST(DictionaryFileTest, filesOverTheLimitAreRefusedWithASize) {
    QTemporaryDir directory;
    // Uses EXPECT_TRUE because GoogleTest's ASSERT macros can't be used in a function that returns
    // a value. The file is closed when the lambda returns, so its bytes are on disk before the
    // caller reads it.
    const auto fileOf = [&](const QString& name, qint64 size) {
        QFile file(directory.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'a'));
        return file.fileName();
    };
    // The limit itself is allowed; a single byte more is refused.
    EXPECT_EQ(
        readDictionaryFile(fileOf(QStringLiteral("limit.txt"), maxDictionaryFileBytes)).size(),
        maxDictionaryFileBytes);
    try {
        readDictionaryFile(fileOf(QStringLiteral("over.txt"), maxDictionaryFileBytes + 1));
        // Reached only when nothing was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "an oversized file was read";
    } catch (const ServiceError& error) {
        EXPECT_EQ(error.description(),
                  QStringLiteral("The file is larger than 1 MB, the most a dictionary file can "
                                 "hold."));
    }
    // A device reports no size; it is still cut off at the limit.
    EXPECT_THROW(readDictionaryFile(QStringLiteral("/dev/zero")), ServiceError);
    EXPECT_THROW(readDictionaryFile(directory.filePath(QStringLiteral("missing.txt"))),
                 ServiceError);
}

TEST(DictionaryFileTest, invalidUtf8IsRefusedAsAWhole) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> text;
    };
    // The byte order mark's literal is split before "Foo" because a \x escape takes in as many hex
    // digits as follow, F among them. E9 opens a three-byte sequence that a line feed breaks off,
    // E2 82 lacks its third byte, and ED A0 80 would be the surrogate U+D800. Two cases start with
    // a good line to show that no part of a bad file is returned.
    const Case cases[] = {
        {"plain", QByteArray("Foo\nBar\n"), QStringLiteral("Foo\nBar\n")},
        {"with a byte order mark",
         QByteArray("\xEF\xBB\xBF"
                    "Foo\n"),
         QStringLiteral("Foo\n")},
        {"Latin-1", QByteArray("Caf\xE9\n"), std::nullopt},
        {"stray continuation byte", QByteArray("ok\n\x80\n"), std::nullopt},
        {"truncated sequence at the end", QByteArray("ok\n\xE2\x82"), std::nullopt},
        {"encoded surrogate", QByteArray("\xED\xA0\x80"), std::nullopt},
    };
    for (const Case& each : cases) {
        try {
            // Covers both outcomes: if bad bytes were decoded after all, the text would be
            // compared with an empty optional and fail. A good case that throws fails in the
            // handler below.
            EXPECT_EQ(decodeDictionaryFile(each.bytes), each.text) << each.name;
        } catch (const ServiceError& error) {
            EXPECT_FALSE(each.text) << each.name;
            EXPECT_EQ(error.description(), QStringLiteral("The file is not valid UTF-8 text."));
        }
    }
}

} // namespace
