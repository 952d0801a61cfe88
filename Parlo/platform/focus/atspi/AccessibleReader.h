#pragma once

#include "Parlo/platform/focus/FocusedElement.h"

#include <functional>

typedef struct _AtspiAccessible AtspiAccessible;

namespace Parlo {

// Reads one accessible object. Calls that fail or time out count as absent values.
class AccessibleReader {
public:
    // Calls `visit` with each application on the accessibility bus, other than this process's
    // own, until it returns false.
    static void forEachApplication(const std::function<bool(AtspiAccessible*)>& visit);
    // Calls `visit` with each active top-level window and its application until it returns
    // false; this process's own windows are left out.
    static void forEachActiveWindow(
        const std::function<bool(AtspiAccessible* application, AtspiAccessible* window)>& visit);
    // Whether `application` is this process on the accessibility bus.
    static bool isThisProcess(AtspiAccessible* application);
    static AccessibleId idOf(AtspiAccessible* accessible);
    static bool isFocused(AtspiAccessible* accessible);
    // `state` is an AtspiStateType.
    static bool hasState(AtspiAccessible* accessible, int state);
    // The focused object in the tree under `root`, with a reference the caller owns, visiting at
    // most `budget` objects (and counting them off).
    static AtspiAccessible* findFocused(AtspiAccessible* root, int& budget);
    static FocusedElement describe(AtspiAccessible* accessible);
    // The role's name, empty when it cannot be read.
    static QString roleOf(AtspiAccessible* accessible);
    // The toolkit of the application the object belongs to, empty when it cannot be read.
    static QString toolkitOf(AtspiAccessible* accessible);
    // The end of the first selection, or the caret offset when nothing is selected.
    static std::optional<int> caretOf(AtspiAccessible* accessible);
    static bool hasSelection(AtspiAccessible* accessible);
    static std::optional<QString> textOf(AtspiAccessible* accessible, int start, int end);
};

} // namespace Parlo
