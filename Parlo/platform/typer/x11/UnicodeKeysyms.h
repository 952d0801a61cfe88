#pragma once

#include <QString>
#include <vector>

namespace Parlo {

// The keysyms that type a text: one per code point, line breaks as Return (a CR LF pair is one
// Return) and tabs as Tab. Printable Latin-1 characters use their Latin-1 keysym, every other
// code point the Unicode keysym 0x1000000 + code point. Other control characters (C0, DEL, C1)
// have no key: a client would act on them (ESC [ A is the Up arrow in a terminal).
class UnicodeKeysyms {
public:
    static constexpr unsigned long returnKey = 0xff0d;
    static constexpr unsigned long tabKey = 0xff09;
    static constexpr unsigned long backspaceKey = 0xff08;

    // 0 (no key) for a control character other than line breaks and tab.
    static unsigned long forCodePoint(char32_t codePoint);
    static std::vector<unsigned long> forText(const QString& text);
};

} // namespace Parlo
