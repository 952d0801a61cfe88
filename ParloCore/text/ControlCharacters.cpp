#include "ControlCharacters.h"

#include <algorithm>

namespace ParloCore {

bool containsControlCharacter(QStringView text) {
    // Every character of the set is in the basic plane, so UTF-16 units suffice.
    return std::any_of(text.begin(), text.end(), [](QChar character) {
        const char16_t unit = character.unicode();
        return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || isBidiControl(unit) ||
               unit == 0x2028 || unit == 0x2029;
    });
}

} // namespace ParloCore
