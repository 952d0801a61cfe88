#pragma once

#include <QObject>

namespace Parlo {

// Whether the local language model can rewrite, and why not.
namespace ModelAvailability {
Q_NAMESPACE

enum class Kind {
    available,
    deviceNotEligible,           // no runtime is installed
    appleIntelligenceNotEnabled, // the runtime is installed but off
    modelNotReady,               // the runtime runs; the model is not (yet) there
    other,
};
Q_ENUM_NS(Kind)

} // namespace ModelAvailability

} // namespace Parlo
