#pragma once

#include <QString>

namespace ParloCore {

// Why typing stopped before the whole text was typed.
enum class InsertionStop {
    focusMoved,
    modifierHeld,
    keyboardBusy,
    noFreeKey,
    cancelled,
    // Pasting what no key could type: another program took the clipboard before the paste.
    clipboardTaken,
    // Pasting what no key could type: the user's clipboard could not be kept to give back.
    clipboardUnsaved,
};

// A user-facing description that reads after "Insert failed: ", in lower case.
QString describe(InsertionStop stop);

} // namespace ParloCore
