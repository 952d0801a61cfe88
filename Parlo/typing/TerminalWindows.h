#pragma once

#include <QStringList>

namespace Parlo {

// Terminal emulators known by their window class, for applications that tell the
// accessibility tree nothing. In a terminal a typed Return runs the command line.
class TerminalWindows {
public:
    // `windowClass` holds the window's class names in lower case (X11 WM_CLASS).
    static bool isTerminal(const QStringList& windowClass);
};

} // namespace Parlo
