#pragma once

#include <QStringView>

namespace ParloCore {

// Whether `text` holds a character that breaks a one-line text or hides what it says: a C0 or
// C1 control, DEL, a bidirectional embedding, override or isolate, or the line or paragraph
// separator.
bool containsControlCharacter(QStringView text);

} // namespace ParloCore
