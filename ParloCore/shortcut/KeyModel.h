#pragma once

#include <cstdint>

// The keyboard event model every keyboard back end reports in: event types, virtual key codes
// and modifier flag bits. Back ends translate their native codes into these values.
namespace ParloCore::KeyModel {

using EventType = std::uint32_t;
using KeyCode = std::uint16_t;
using Flags = std::uint64_t;

inline constexpr EventType keyDown = 10;
inline constexpr EventType keyUp = 11;
inline constexpr EventType flagsChanged = 12;
inline constexpr EventType tapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr EventType tapDisabledByUserInput = 0xFFFFFFFF;

inline constexpr Flags capsLockFlag = 0x10000;
inline constexpr Flags shiftFlag = 0x20000;
inline constexpr Flags controlFlag = 0x40000;
inline constexpr Flags optionFlag = 0x80000;
inline constexpr Flags commandFlag = 0x100000;
inline constexpr Flags secondaryFnFlag = 0x800000;
inline constexpr Flags shiftControlOptionCommand = 0x1E0000;
inline constexpr Flags controlOptionCommand = 0x1C0000;

namespace Key {
inline constexpr KeyCode a = 0, s = 1, d = 2, f = 3, h = 4, g = 5, z = 6, x = 7, c = 8, v = 9;
inline constexpr KeyCode b = 11, q = 12, w = 13, e = 14, r = 15, y = 16, t = 17;
inline constexpr KeyCode one = 18, two = 19, three = 20, four = 21, six = 22, five = 23;
inline constexpr KeyCode equal = 24, nine = 25, seven = 26, minus = 27, eight = 28, zero = 29;
inline constexpr KeyCode rightBracket = 30, o = 31, u = 32, leftBracket = 33, i = 34, p = 35;
inline constexpr KeyCode returnKey = 36, l = 37, j = 38, quote = 39, k = 40, semicolon = 41;
inline constexpr KeyCode backslash = 42, comma = 43, slash = 44, n = 45, m = 46, period = 47;
inline constexpr KeyCode tab = 48, space = 49, grave = 50, deleteKey = 51, escape = 53;
inline constexpr KeyCode rightCommand = 54, command = 55, shift = 56, capsLock = 57;
inline constexpr KeyCode option = 58, control = 59, rightShift = 60, rightOption = 61;
inline constexpr KeyCode rightControl = 62, function = 63;
inline constexpr KeyCode f5 = 96, f6 = 97, f7 = 98, f3 = 99, f8 = 100, f9 = 101, f11 = 103;
inline constexpr KeyCode f10 = 109, f12 = 111, home = 115, pageUp = 116, forwardDelete = 117;
inline constexpr KeyCode f4 = 118, end = 119, f2 = 120, pageDown = 121, f1 = 122;
inline constexpr KeyCode left = 123, right = 124, down = 125, up = 126;
// No key of the model: the back end saw a key it does not translate.
inline constexpr KeyCode unknown = 0xFFFF;
} // namespace Key

} // namespace ParloCore::KeyModel
