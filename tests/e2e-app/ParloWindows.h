#pragma once

#include "bench/AtspiControls.h"
#include "bench/BenchKeyboard.h"
#include "bench/BenchPointer.h"

#include <QString>

namespace ParloBench {

class DesktopBench;
class ParloOnBench;

// Parlo's Setup and "Dictionary & History" windows worked the way a user works them: the
// pointer on the tray icon and on controls, the keyboard in fields. The windows are read over
// AT-SPI, so the bench must have been applied to this process. Every step throws BenchError
// when what it waits for does not show.
class ParloWindows {
public:
    static inline const QString pushButton = QStringLiteral("push button");
    static inline const QString setupTitle = QStringLiteral("Parlo Setup");
    static inline const QString libraryTitle = QStringLiteral("Dictionary & History");

    ParloWindows(const DesktopBench& bench, const ParloOnBench& parlo);

    // Clicks the tray icon and waits for Setup.
    void openSetup();
    // Scrolls Setup, which may be taller than the screen, to its end or back to its top.
    void scrollSetup(bool toEnd);
    // Opens "Dictionary & History" from Setup, scrolled to its end.
    void openLibrary();
    // Closes parlo's window titled `title` with Ctrl+W, as a keyboard user does, and waits
    // until it is gone.
    void close(const QString& title);
    // Clicks the showing control named `name` (of `role`, when given).
    void click(const QString& name, const QString& role = pushButton, int timeoutMs = 5000);
    // Adds `term` in the open dictionary and waits until the list shows it.
    void addTerm(const QString& term);
    // Whether parlo shows something whose name or text contains `fragment` within `timeoutMs`.
    bool shows(const QString& fragment, int timeoutMs) const;
    // What parlo shows, for a failure message.
    QString showing() const;

private:
    const DesktopBench& bench_;
    const ParloOnBench& parlo_;
    BenchKeyboard keyboard_;
    BenchPointer pointer_;
    AtspiControls controls_;
};

} // namespace ParloBench
