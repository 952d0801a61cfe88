#pragma once

#include <QtGlobal>

// The desktop application: tray, windows and dictation. It lives in a library of its own,
// parlo-desktop.so, that the `parlo` executable loads for every invocation but `--ptt`, so that
// the process a key binding starts loads only Qt Core and Qt D-Bus.
extern "C" Q_DECL_EXPORT int parloDesktopMain(int argc, char* argv[]);

namespace Parlo {
// The symbol name under which DesktopLoader looks the entry up.
inline constexpr char desktopEntrySymbol[] = "parloDesktopMain";
// The library's file name; CMake names the target's output the same.
inline constexpr char desktopLibraryName[] = "parlo-desktop.so";
} // namespace Parlo
