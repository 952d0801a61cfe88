#pragma once

#include "bench/BenchTarget.h"
#include "bench/DesktopBench.h"

#include "Parlo/platform/focus/atspi/AtspiFocusInspector.h"
#include "Parlo/platform/frontmost/x11/X11FrontmostApplication.h"
#include "Parlo/platform/permissions/x11/X11Permissions.h"
#include "Parlo/platform/typer/x11/XTestTyper.h"
#include "Parlo/platform/x11/X11Display.h"
#include "Parlo/typing/KeystrokeInserter.h"
#include "ParloCore/dictation/SystemClock.h"

#include <QMap>
#include <functional>
#include <memory>

namespace ParloTyping {

// A private desktop with the bench's target application, and Parlo's real inserter working on
// it from this process. Build it once per test binary: the desktop takes a while to start.
class TypingDesk {
public:
    TypingDesk();

    // Focuses the target's field ("line", "area", "password", "button") and waits until the
    // accessibility tree reports it focused.
    void focus(const QString& field);
    // Empties the field and focuses it.
    void clear(const QString& field);
    // Runs the inserter's operation to the end, with the event loop running; throws what it
    // throws.
    void insert(const QString& text);
    // Types `text`, running `meanwhile` from the event loop `afterMs` into the typing.
    ParloCore::InsertionResult typeWhile(const QString& text, int afterMs,
                                         std::function<void()> meanwhile);
    bool undo();
    // Whether the client of the active window answers a ping.
    bool pingActiveWindow();
    // The field's text once it equals `expected`, or its last text after `timeoutMs`.
    QString waitForText(const QString& field, const QString& expected, int timeoutMs = 5000);
    // The keyboard as the X server sees it now.
    bool capsLocked() const;
    bool keyDown(const QString& keysymName) const;

    ParloBench::DesktopBench bench;
    std::unique_ptr<ParloBench::BenchTarget> target;
    ParloCore::SystemClock clock;
    std::unique_ptr<Parlo::X11Display> display;
    std::unique_ptr<Parlo::X11Permissions> permissions;
    std::unique_ptr<Parlo::AtspiFocusInspector> focusInspector;
    std::unique_ptr<Parlo::X11FrontmostApplication> frontmost;
    std::unique_ptr<Parlo::XTestTyper> typer;
    std::unique_ptr<Parlo::KeystrokeInserter> inserter;

private:
    QMap<QString, QString> paths_;
};

} // namespace ParloTyping
