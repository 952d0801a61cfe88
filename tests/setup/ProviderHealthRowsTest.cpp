#include "Parlo/setup/ProviderHealthRows.h"

#include <gtest/gtest.h>

using Parlo::ProviderHealthRows;
using Kind = Parlo::ModelAvailability::Kind;
using Row = ProviderHealthRows::Row;

namespace {

// One state of the language model and the row it should give. Cases that leave out the fourth
// value of the row use its default for offersModelDownload.
struct ModelCase {
    const char* name;
    Kind availability;
    bool pulling;
    std::optional<QString> pullError;
    Row expected;
};

const QString warn = QStringLiteral("warn");

TEST(ProviderHealthRows, LanguageModelRowSaysWhatIsTrueAndHowToTurnRewritesOn) {
    const ModelCase cases[] = {
        {"ready", Kind::available, false, std::nullopt, {"Ready", "good", {}}},
        {"no runtime installed",
         Kind::deviceNotEligible,
         false,
         std::nullopt,
         {"Not eligible", warn,
          "No local language model is installed. Install a local model runtime (Ollama) to turn "
          "rewrites on."}},
        {"runtime not running",
         Kind::appleIntelligenceNotEnabled,
         false,
         std::nullopt,
         {"Off", warn,
          "Rewrites are off. Start the model runtime (ollama serve) to turn them on."}},
        {"no model, none downloading",
         Kind::modelNotReady,
         false,
         std::nullopt,
         {"Not installed", warn, "Rewrites are off. Download a model to turn them on.", true}},
        {"model downloading",
         Kind::modelNotReady,
         true,
         std::nullopt,
         {"Downloading", warn, "Rewrites start once the model is downloaded."}},
        {"download failed",
         Kind::modelNotReady,
         false,
         QStringLiteral("Download failed: disk full"),
         {"Not installed", warn, "Download failed: disk full", true}},
        {"something else",
         Kind::other,
         false,
         std::nullopt,
         {"Unavailable", warn, "Rewrites are off — you'll get literal transcripts only."}},
    };
    for (const ModelCase& test : cases) {
        SCOPED_TRACE(test.name);
        const Row row =
            ProviderHealthRows::languageModel(test.availability, test.pulling, test.pullError);
        EXPECT_EQ(row.badge, test.expected.badge);
        EXPECT_EQ(row.kind, test.expected.kind);
        EXPECT_EQ(row.detail, test.expected.detail);
        EXPECT_EQ(row.offersModelDownload, test.expected.offersModelDownload);
        // The badge never claims a download while none runs, and never offers one during one.
        EXPECT_FALSE(row.offersModelDownload && row.badge == QStringLiteral("Downloading"));
    }
}

TEST(ProviderHealthRows, SpeechRowFollowsTheLoadAndTheInstalledLanguage) {
    // The unfinished load outranks the language: the row says "Checking…" although the second flag
    // is true.
    EXPECT_EQ(ProviderHealthRows::speech(false, true), (Row{"Checking…", "neutral", {}}));
    EXPECT_EQ(ProviderHealthRows::speech(true, true), (Row{"Ready", "good", {}}));
    EXPECT_EQ(ProviderHealthRows::speech(true, false),
              (Row{"Language not installed", warn,
                   "Download the language in Setup → Language to dictate in it."}));
}

TEST(ProviderHealthRows, QmlRowsReadCaseNamesAndUndefinedErrors) {
    const ProviderHealthRows rows;
    // An undefined value in QML arrives as an invalid QVariant and counts as no error.
    const QVariantMap off =
        rows.languageModelRow(QStringLiteral("appleIntelligenceNotEnabled"), false, QVariant());
    EXPECT_EQ(off.value(QStringLiteral("badge")).toString(), QStringLiteral("Off"));
    // A name that matches no case gives the same badge as Kind::other.
    const QVariantMap unknown = rows.languageModelRow(QStringLiteral("bogus"), false, QVariant());
    EXPECT_EQ(unknown.value(QStringLiteral("badge")).toString(), QStringLiteral("Unavailable"));
    const QVariantMap ready = rows.languageModelRow(QStringLiteral("available"), false, QVariant());
    // A row without detail holds an invalid QVariant here, which QML reads as undefined and not as
    // an empty string.
    EXPECT_FALSE(ready.value(QStringLiteral("detail")).isValid());
}

} // namespace
