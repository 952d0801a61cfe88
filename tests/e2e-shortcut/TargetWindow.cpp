/*
 * Shows one small focused window on an X connection of its own and turns the key events that reach
 * it into strings. A display that cannot be opened leaves ready() false, and takeEvents() must not
 * be called then. takeEvents() empties the queue, so a test calls it once to drop older events and
 * again after its input.
 */
#include "TargetWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ParloTesting {

TargetWindow::TargetWindow(const QByteArray& displayName) {
    display_ = XOpenDisplay(displayName.constData());
    if (!display_)
        return;
    const Window root = DefaultRootWindow(display_);
    const Window window = XCreateSimpleWindow(display_, root, 10, 10, 200, 100, 0, 0, 0xFFFFFF);
    // Selected before mapping, or MapNotify would not be delivered and the loop below would wait
    // forever.
    XSelectInput(display_, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display_, window);
    XEvent event;
    do
        XNextEvent(display_, &event);
    while (event.type != MapNotify);
    // X refuses the focus to a window that is not viewable yet, hence the wait for MapNotify.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    // Set last, so ready() turns true after the focus request has been processed.
    window_ = window;
}

TargetWindow::~TargetWindow() {
    if (display_)
        XCloseDisplay(display_);
}

QStringList TargetWindow::takeEvents() {
    QStringList events;
    // Brings in the events the server has already sent before XPending counts them.
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        // Index 0 is the key without modifiers, so Shift+1 is recorded as "press 1" and not as
        // exclam.
        const KeySym keysym = XLookupKeysym(&event.xkey, 0);
        const char* name = XKeysymToString(keysym);
        events.append(QStringLiteral("%1 %2").arg(
            event.type == KeyPress ? QStringLiteral("press") : QStringLiteral("release"),
            QString::fromLatin1(name ? name : "?")));
    }
    return events;
}

} // namespace ParloTesting
