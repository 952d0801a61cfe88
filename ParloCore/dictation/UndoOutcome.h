#pragma once

namespace ParloCore {

// What taking the last insertion back did.
enum class UndoOutcome {
    removed,    // the typed text is gone
    refused,    // nothing was removed: the application, its caret or the keyboard moved on
    incomplete, // Backspaces were pressed, but the field still shows part of the typed text
};

} // namespace ParloCore
