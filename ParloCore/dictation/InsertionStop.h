#pragma once

#include <QString>

namespace ParloCore {

// Why typing stopped before the whole text was typed.
enum class InsertionStop { focusMoved, modifierHeld, keyboardBusy, noFreeKey, cancelled };

// A user-facing description that reads after "Insert failed: ", in lower case.
QString describe(InsertionStop stop);

} // namespace ParloCore
