/*
 * Answers the panel's questions by talking to the X server through Xlib. Each method fetches the
 * display first and, when there is none, reports not composited, does nothing or returns no frame.
 * Calls aimed at a particular window run under an X11ErrorTrap, because that window may vanish at
 * any moment.
 */
#include "X11PanelWindowing.h"

// Qt before Xlib, whose macros (Status, Bool) break Qt's headers.
#include <QByteArray>
#include <QWindow>

#include "Parlo/platform/x11/X11Display.h"
#include "Parlo/platform/x11/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Parlo {

namespace {
constexpr unsigned long everyDesktop = 0xFFFFFFFF;
} // namespace

X11PanelWindowing::X11PanelWindowing(X11Display& display, QObject* parent)
    : PanelWindowing(parent)
    , display_(display)
    , frontmost_(display) {}

bool X11PanelWindowing::isComposited() {
    Display* display = display_.get();
    bool composited = false;
    if (display) {
        const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
        composited =
            XGetSelectionOwner(display, XInternAtom(display, selection.constData(), False)) != None;
    }
    // The first call has nothing to compare with and stays silent; true followed by false emits.
    // The new answer is stored before the signal, so a slot that calls isComposited again compares
    // with it.
    const bool changed = composited_.has_value() && *composited_ != composited;
    composited_ = composited;
    if (changed)
        emit compositingChanged();
    return composited;
}

void X11PanelWindowing::showOnEveryWorkspace(QWindow& window) {
    Display* display = display_.get();
    if (!display)
        return;
    const auto id = static_cast<Window>(window.winId());
    X11ErrorTrap trap(display);
    // Read by the window manager when the window is mapped.
    const unsigned long desktop = everyDesktop;
    // Xlib takes 32-bit property items as an array of long, so the value is an unsigned long even
    // where that has 64 bits.
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&desktop), 1);
    const Atom sticky = XInternAtom(display, "_NET_WM_STATE_STICKY", False);
    // Appending keeps states already set on the window, where replacing would drop them.
    XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeAppend, reinterpret_cast<const unsigned char*>(&sticky), 1);
    trap.sync();
}

std::optional<QRect> X11PanelWindowing::focusedWindowFrame() {
    Display* display = display_.get();
    const unsigned long active = frontmost_.activeWindow();
    if (!display || active == 0)
        return std::nullopt;
    X11ErrorTrap trap(display); // the window may be gone by now
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, active, &attributes))
        return std::nullopt;
    // The attributes hold a position relative to the parent, often a window manager's frame, so
    // the window's own origin is translated to the root instead.
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, active, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    if (trap.sync() != Success)
        return std::nullopt;
    return QRect(x, y, attributes.width, attributes.height);
}

} // namespace Parlo
