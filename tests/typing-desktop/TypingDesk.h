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
#include <map>
#include <memory>

namespace ParloTyping {

// A private desktop with the bench's target applications, and Parlo's real inserter working on
// them from this process. Build it once per test binary: the desktop takes a while to start.
// `target` is the Qt one; the others start at their first use and stay.
class TypingDesk {
public:
    TypingDesk();
    ~TypingDesk();

    ParloBench::BenchTarget& targetOf(ParloBench::TargetKind kind);
    // Focuses the target's field ("line", "area", "password", "button") and, where the target is
    // accessible, waits until the accessibility tree reports it focused.
    void focus(ParloBench::BenchTarget& target, const QString& field);
    void focus(const QString& field) { focus(*target, field); }
    // Sets the field's text (the caret at its end) and focuses it.
    void prepare(ParloBench::BenchTarget& target, const QString& field, const QString& text);
    // Empties the field and focuses it.
    void clear(const QString& field) { prepare(*target, field, QString()); }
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
    QString waitForText(ParloBench::BenchTarget& target, const QString& field,
                        const QString& expected, int timeoutMs = 5000);
    QString waitForText(const QString& field, const QString& expected, int timeoutMs = 5000) {
        return waitForText(*target, field, expected, timeoutMs);
    }
    // The field's text once it has not changed for `quietMs`.
    QString steadyText(ParloBench::BenchTarget& target, const QString& field, int quietMs = 500);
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
    // The accessible object of each target's field ("<target>/<field>") seen so far.
    QMap<QString, Parlo::AccessibleId> ids_;
    std::map<ParloBench::TargetKind, std::unique_ptr<ParloBench::BenchTarget>> others_;
};

} // namespace ParloTyping
