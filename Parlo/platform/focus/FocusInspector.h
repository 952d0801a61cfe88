#pragma once

#include "FocusedElement.h"

#include <QtGlobal>
#include <optional>

namespace Parlo {

// The accessibility tree's view of keyboard focus. Main thread only; answers never block for
// long, and a query that fails counts as an absent value.
class FocusInspector {
public:
    virtual ~FocusInspector() = default;

    virtual std::optional<FocusedElement> focusedElement() = 0;
    // The object that focus events last named, with its role only (no caret, no states): asks
    // the application nothing new after the first question about an object, so it can be asked
    // between every two bursts of keys. Follows focus only while the event loop runs.
    virtual std::optional<FocusedElement> trackedFocus() = 0;
    // The current caret (selection end, else caret offset) of an object seen focused recently.
    virtual std::optional<int> caretOf(const AccessibleId& id) = 0;
    // The text from offset `start` to `end` of that object, in its own offsets.
    virtual std::optional<QString> textOf(const AccessibleId& id, int start, int end) = 0;
    // Whether the application with this process id puts any object on the accessibility bus.
    // One that does not (xterm, a Chromium or Electron application started without its tree)
    // cannot say what has focus, which is not the same as having no field focused.
    virtual bool exposesAccessibility(qint32 processId) = 0;
};

} // namespace Parlo
