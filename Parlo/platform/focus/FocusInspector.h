#pragma once

#include "FocusedElement.h"

#include <optional>

namespace Parlo {

// The accessibility tree's view of keyboard focus. Main thread only; answers never block for
// long, and a query that fails counts as an absent value.
class FocusInspector {
public:
    virtual ~FocusInspector() = default;

    virtual std::optional<FocusedElement> focusedElement() = 0;
    // The current caret (selection end, else caret offset) of an object seen focused recently.
    virtual std::optional<int> caretOf(const AccessibleId& id) = 0;
};

} // namespace Parlo
