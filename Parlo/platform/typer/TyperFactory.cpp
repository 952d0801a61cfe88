#include "TyperFactory.h"

#include "x11/XTestTyper.h"

namespace Parlo {

TyperBackend chooseTyperBackend(const SessionFacts&) {
    return TyperBackend::xtest;
}

std::unique_ptr<KeyTyper> makeTyper(TyperBackend, X11Display& display, ParloCore::Clock& clock) {
    return std::make_unique<XTestTyper>(display, clock);
}

} // namespace Parlo
