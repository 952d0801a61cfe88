/*
 * Operates parlo's windows as a user would, with pointer and keyboard, and confirms each result
 * through the accessibility tree or the X window list. Window positions come from the bench,
 * control positions from AT-SPI. The steps build on each other: openSetup() needs the tray icon's
 * window id from ParloOnBench::start(), and openLibrary() needs Setup to be open.
 */
#include "ParloWindows.h"

#include "ParloOnBench.h"

#include "bench/BenchError.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"

namespace ParloBench {
namespace {

const QString libraryButton = QStringLiteral("Dictionary & History…");

QString parloApplication() {
    return QString::fromLatin1(ParloOnBench::application);
}

} // namespace

ParloWindows::ParloWindows(const DesktopBench& bench, const ParloOnBench& parlo)
    : bench_(bench)
    , parlo_(parlo)
    , keyboard_(bench)
    , pointer_(bench) {}

void ParloWindows::openSetup() {
    pointer_.click(bench_.windowGeometry(parlo_.trayIconWindow()).center());
    controls_.waitFor(parloApplication(), QStringLiteral("Shortcut"), QStringLiteral("label"));
}

void ParloWindows::scrollSetup(bool toEnd) {
    const QRect setup = bench_.windowGeometry(parlo_.visibleWindowTitled(setupTitle));
    // X delivers wheel events to the window under the pointer, hence the move to Setup's centre
    // first. Button 5 is wheel down and 4 is wheel up; 20 clicks 30 ms apart take about 600 ms.
    bench_.runChecked({QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                       QString::number(setup.center().x()), QString::number(setup.center().y()),
                       QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("20"),
                       QStringLiteral("--delay"), QStringLiteral("30"),
                       toEnd ? QStringLiteral("5") : QStringLiteral("4")});
    // Lets the scrolling come to rest before a caller looks up a control's position.
    pause(300);
}

void ParloWindows::openLibrary() {
    // The button sits towards the end of Setup and has to be in view before the pointer can hit
    // it.
    scrollSetup(true);
    click(libraryButton);
    controls_.waitFor(parloApplication(), QStringLiteral("Import…"), pushButton);
}

void ParloWindows::close(const QString& title) {
    const QString window = parlo_.visibleWindowTitled(title);
    if (window.isEmpty())
        throw BenchError(QStringLiteral("no window \"%1\" to close").arg(title));
    // Key presses go to the active window, so --sync waits for the activation; otherwise ctrl+w
    // could close a different window.
    bench_.runChecked({QStringLiteral("xdotool"), QStringLiteral("windowactivate"),
                       QStringLiteral("--sync"), window});
    keyboard_.tap(QStringLiteral("ctrl+w"));
    waitUntil([&] { return parlo_.visibleWindowTitled(title).isEmpty(); }, 5000,
              QStringLiteral("the window \"%1\" to close").arg(title));
}

void ParloWindows::click(const QString& name, const QString& role, int timeoutMs) {
    pointer_.click(controls_.waitForSettled(parloApplication(), name, role, timeoutMs).centre());
}

// The library window must have the keyboard focus. Waiting for Cancel shows that the entry form is
// open, since text typed earlier would go elsewhere. The final wait looks for a label with the
// term's text, so a term already listed satisfies it immediately.
void ParloWindows::addTerm(const QString& term) {
    keyboard_.tap(QStringLiteral("ctrl+n"));
    controls_.waitFor(parloApplication(), QStringLiteral("Cancel"), pushButton);
    keyboard_.type(term);
    click(QStringLiteral("Add"));
    controls_.waitFor(parloApplication(), term, QStringLiteral("label"));
}

// Turns a timeout into false so that a test can assert on it; exceptions other than BenchError
// still propagate.
bool ParloWindows::shows(const QString& fragment, int timeoutMs) const {
    try {
        waitUntil([&] { return controls_.shows(parloApplication(), fragment); }, timeoutMs,
                  fragment);
        return true;
    } catch (const BenchError&) {
        return false;
    }
}

QString ParloWindows::showing() const {
    return AtspiControls::describe(controls_.showing(parloApplication()));
}

} // namespace ParloBench
