/*
 * Checks that the model picked from the installed list follows a fixed order of preference, not
 * the order of installation.
 */
#include "Parlo/rewrite/PreferredModels.h"

#include <gtest/gtest.h>

using Parlo::PreferredModels;

TEST(PreferredModels, PicksTheFirstPreferredAmongTheInstalled) {
    struct Case {
        QStringList installed;
        QString expected;
    };
    // Names must match in full, so "llama3.2:1b-text" gives an empty result although it begins
    // like a preferred name.
    const Case cases[] = {
        {{}, QString()},
        {{"mistral:7b", "llama3.1:8b"}, QString()},
        {{"gemma2:2b", "llama3.2:1b"}, "llama3.2:1b"},
        {{"phi3.5:latest"}, "phi3.5:latest"},
        {{"qwen2.5:1.5b", "qwen2.5:1.5b-instruct"}, "qwen2.5:1.5b-instruct"},
        {{"qwen2.5:1.5b", "gemma2:2b"}, "qwen2.5:1.5b"},
        {{"llama3.2:1b-text"}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreferredModels::firstInstalled(c.installed), c.expected)
            << c.installed.join(',').toStdString();
}

TEST(PreferredModels, TheModelToPullIsTheFirst) {
    EXPECT_EQ(PreferredModels::names().constFirst(), "qwen2.5:1.5b-instruct");
}
