/*
 * Maps text to X11 keysyms one code point at a time, dropping control characters that have no key
 * and merging CR LF into one Return.
 */
#include "UnicodeKeysyms.h"

#include <QList>

namespace Parlo {

unsigned long UnicodeKeysyms::forCodePoint(char32_t codePoint) {
    if (codePoint == U'\n' || codePoint == U'\r')
        return returnKey;
    if (codePoint == U'\t')
        return tabKey;
    if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f))
        return 0;
    const bool latin1 =
        (codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff);
    // The euro sign U+20AC becomes 0x10020AC, while U+00E9 stays 0xE9.
    return latin1 ? codePoint : 0x1000000 + codePoint;
}

std::vector<unsigned long> UnicodeKeysyms::forText(const QString& text) {
    std::vector<unsigned long> keysyms;
    keysyms.reserve(text.size());
    char32_t previous = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        const auto keysym = forCodePoint(codePoint);
        // CR LF gives one Return, but LF CR gives two.
        if (keysym && !(previous == U'\r' && codePoint == U'\n'))
            keysyms.push_back(keysym);
        previous = codePoint;
    }
    return keysyms;
}

} // namespace Parlo
