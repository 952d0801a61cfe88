#pragma once

#include "Store.h"

#include <QString>
#include <memory>

namespace ParloCore::ModelContainerFactory {

// The libpq service that the synced records are mirrored to, when the user defines it.
inline const QString cloudKitContainerIdentifier = QStringLiteral("parlo");

// Opens the store in its default folder, or entirely in memory (no mirroring then).
// Throws ServiceError with a description that names the file and the reason.
std::unique_ptr<ModelContainer> make(bool inMemory);

} // namespace ParloCore::ModelContainerFactory
