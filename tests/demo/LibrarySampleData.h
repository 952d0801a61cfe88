#pragma once

namespace ParloCore {
class ModelContext;
}

// Fills a store with a few dictionary terms and delivered dictations of the last days.
void addLibrarySampleData(ParloCore::ModelContext& context, bool historyEnabled);
