#pragma once

#include <QString>

namespace ParloCore {

// A stored combination as a Linux user reads it: "Fn" is the Right Ctrl key that stands in for
// it, the modifier symbols are named ("⌃ ⌥ Space" → "Ctrl+Alt+Space", ⇧ Shift, ⌘ Super) and the
// key the store calls "Delete" is Backspace. A string that is not a combination comes back as
// it is.
QString comboDisplayName(const QString& stored);

} // namespace ParloCore
