/*
 * Looks up the preferences and style instructions, falling back to defaults when the store has no
 * matching row.
 */
#include "SettingsOperations.h"

#include "ModelContext.h"
#include "ParloCore/dictation/ServiceError.h"
#include "RewritePreset.h"
#include "Settings.h"

namespace ParloCore {

Settings* fetchOrCreateSettings(ModelContext& context) {
    const QList<Settings*> rows = context.fetch<Settings>(
        {Predicate::equals(QStringLiteral("id"), Settings::singletonID), {}, 1});
    if (!rows.isEmpty())
        return rows.first();
    return context.insert(std::make_unique<Settings>());
}

QString resolveStyleInstruction(ModelContext& context, const QString& key) {
    try {
        const QList<RewritePreset*> stored =
            context.fetch<RewritePreset>({Predicate::equals(QStringLiteral("key"), key), {}, {}});
        // Tests for a row, not for text: a stored preset with an empty instruction still overrides
        // the built-in one.
        if (!stored.isEmpty())
            return stored.first()->instructionText();
    } catch (const ServiceError&) {
    }
    // Also reached after a failed fetch, because the ServiceError above is dropped.
    for (const auto& preset : RewritePreset::seedDefaults()) {
        if (preset->key() == key)
            return preset->instructionText();
    }
    return {};
}

} // namespace ParloCore
