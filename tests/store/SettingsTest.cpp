/*
 * Checks the helper functions that read settings and rewrite styles through a context. The
 * settings are a single row with a fixed id, made on first request and found again afterwards.
 * Style instructions are resolved in two steps: a stored preset with the key wins, and otherwise
 * the built-in text applies.
 */
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/RewritePreset.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/Store.h"

#include <gtest/gtest.h>

using namespace ParloCore;

namespace {

class SettingsTest : public testing::Test {
protected:
    std::unique_ptr<Store> store_ = Store::openInMemory();
    ModelContext& context_ = store_->mainContext();
};

TEST_F(SettingsTest, theRowIsCreatedOnceWithItsDefaults) {
    Settings* settings = fetchOrCreateSettings(context_);
    EXPECT_EQ(settings->id(), Settings::singletonID);
    EXPECT_EQ(settings->shortcutKeyCombo(), QStringLiteral("Fn"));
    EXPECT_EQ(settings->language(), QStringLiteral("en-US"));
    EXPECT_FALSE(settings->historyEnabled());
    EXPECT_FALSE(settings->reviewBeforeInserting());
    EXPECT_FALSE(settings->preferredRewritePresetKey());
    // The second call comes before any save, so it must find the pending row; missing it would
    // create a second row with the same id.
    EXPECT_EQ(fetchOrCreateSettings(context_), settings);
    context_.save();
    EXPECT_EQ(fetchOrCreateSettings(context_), settings);
    EXPECT_EQ(context_.count<Settings>(), 1);
}

TEST_F(SettingsTest, builtInStylesComeInTheirOrder) {
    const auto presets = RewritePreset::seedDefaults();
    ASSERT_EQ(presets.size(), 3u);
    // Both lists run parallel to presets, and the position also serves as the expected sortOrder,
    // so concise is 0 and literal is 2.
    const char* keys[] = {"concise", "polished", "literal"};
    const char* names[] = {"Concise", "Polished", "Literal"};
    for (std::size_t index = 0; index < presets.size(); ++index) {
        EXPECT_EQ(presets[index]->key(), QLatin1String(keys[index]));
        EXPECT_EQ(presets[index]->displayName(), QLatin1String(names[index]));
        EXPECT_EQ(presets[index]->sortOrder(), qint64(index));
        // The built-in presets belong to no context: they are plain objects until someone inserts
        // them.
        EXPECT_EQ(presets[index]->context(), nullptr);
    }
    EXPECT_TRUE(presets[2]->instructionText().isEmpty());
}

TEST_F(SettingsTest, aStoredStyleOverridesTheBuiltInOneUntilItIsDeleted) {
    const QString builtIn =
        QStringLiteral("Rewrite the transcript with correct punctuation, casing, and grammar, in a "
                       "natural written style.");
    const QString polished = QStringLiteral("polished");
    EXPECT_EQ(resolveStyleInstruction(context_, polished), builtIn);
    // The override takes effect without a save, as the lookup sees pending inserts.
    auto* stored = context_.insert(std::make_unique<RewritePreset>(
        polished, QStringLiteral("Mine"), QStringLiteral("Write like a pirate."), 1));
    EXPECT_EQ(resolveStyleInstruction(context_, polished), QStringLiteral("Write like a pirate."));
    // Removal brings the built-in text back at once, again without a save.
    context_.remove(stored);
    EXPECT_EQ(resolveStyleInstruction(context_, polished), builtIn);
    EXPECT_EQ(
        resolveStyleInstruction(context_, QStringLiteral("concise")),
        QStringLiteral("Rewrite the transcript to be brief and to the point, preserving meaning."));
    // The literal style exists but has an empty instruction, and the unknown key has no preset at
    // all. Both compare equal to QString(), so a caller can't tell them apart by the result.
    EXPECT_EQ(resolveStyleInstruction(context_, QStringLiteral("literal")), QString());
    EXPECT_EQ(resolveStyleInstruction(context_, QStringLiteral("unknown")), QString());
}

} // namespace
