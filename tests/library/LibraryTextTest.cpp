/*
 * Checks text formatting against tables of inputs and expected results. formatDateSkeleton takes
 * no locale argument, so each of its rows runs under a different ICU default locale.
 */
#include "IcuDefaultLocale.h"
#include "ParloCore/text/CapitalizedWords.h"
#include "ParloCore/text/SkeletonDateFormat.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace ParloCore;

TEST(CapitalizedWordsTest, upperCasesEachWordStartAndLowerCasesTheRest) {
    // A hyphen starts a new word just as a space does, but a capital inside a word doesn't:
    // "keyboardInserted" stays one word and loses its inner capital.
    const std::vector<std::pair<QString, QString>> cases = {
        {"polished", "Polished"},
        {"inserted", "Inserted"},
        {"keyboardInserted", "Keyboardinserted"},
        {"my style", "My Style"},
        {"LOUD-and-clear", "Loud-And-Clear"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(capitalizedWords(text), expected) << text.toStdString();
}

TEST(SkeletonDateFormatTest, followsTheLocalesOrderAndClock) {
    struct Case {
        const char* locale;
        const char* skeleton;
        QString expected;
    };
    // Built in the system's time zone, so that 14:07 is the local wall time on whatever machine
    // runs the test.
    const QDateTime instant(QDate(2025, 3, 5), QTime(14, 7), QTimeZone::systemTimeZone());
    const std::vector<Case> cases = {
        {"en_US", "MMMdjmm", QStringLiteral("Mar 5, 2:07\u202FPM")},
        {"en_GB", "MMMdjmm", QStringLiteral("5 Mar, 14:07")},
        {"de_DE", "MMMdjmm", QStringLiteral("5. März, 14:07")},
        {"en_US", "MMMd", QStringLiteral("Mar 5")},
        {"de_DE", "MMMd", QStringLiteral("5. März")},
    };
    for (const Case& test : cases) {
        // Lives for one round, so each case starts from the original default.
        const IcuDefaultLocale locale(test.locale);
        EXPECT_EQ(formatDateSkeleton(instant, QString::fromLatin1(test.skeleton)), test.expected)
            << test.locale << " " << test.skeleton;
    }
}
