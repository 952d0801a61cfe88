/*
 * Picks how the store is opened; the default directory is looked up only for a store on disk.
 */
#include "ModelContainerFactory.h"

namespace ParloCore::ModelContainerFactory {

std::unique_ptr<ModelContainer> make(bool inMemory) {
    if (inMemory)
        return Store::openInMemory();
    return Store::open(Store::defaultDirectory());
}

} // namespace ParloCore::ModelContainerFactory
