#pragma once

#include <QString>

namespace ParloCore {

class ModelContext;
class Settings;

// The settings row (id Settings::singletonID), inserted without saving if there is none.
// Throws the store's ServiceError when the fetch fails.
Settings* fetchOrCreateSettings(ModelContext& context);

// The instruction text of the style `key`: a stored RewritePreset with that key first,
// otherwise the built-in one, otherwise empty. Never fails.
QString resolveStyleInstruction(ModelContext& context, const QString& key);

} // namespace ParloCore
