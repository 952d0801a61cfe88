/*
 * Keeps one X connection open and sends fake key events through it, so a key costs no process
 * start. A pressed key stays down until release() is called with the same keycode.
 */
#include "XTestKeys.h"

#include "BenchClock.h"
#include "BenchError.h"
#include "DesktopBench.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ParloBench {

XTestKeys::XTestKeys(const DesktopBench& bench) {
    const QString display = bench.display();
    display_ = XOpenDisplay(display.toLocal8Bit().constData());
    if (display_ == nullptr)
        throw BenchError(QStringLiteral("cannot open the X display %1").arg(display));
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        // The destructor does not run after a throw here, so the display is closed first.
        XCloseDisplay(display_);
        throw BenchError(QStringLiteral("the X display %1 has no XTest extension").arg(display));
    }
}

XTestKeys::~XTestKeys() {
    XCloseDisplay(display_);
}

double XTestKeys::press(int keycode) {
    return send(keycode, true);
}

double XTestKeys::release(int keycode) {
    return send(keycode, false);
}

double XTestKeys::send(int keycode, bool pressed) {
    XTestFakeKeyEvent(display_, static_cast<unsigned>(keycode), pressed ? True : False,
                      CurrentTime);
    // The flush writes the buffered event out before the clock is read. XSync comes afterwards, so
    // its round trip does not count in the returned time.
    XFlush(display_);
    const double sent = monotonicMilliseconds();
    XSync(display_, False);
    return sent;
}

} // namespace ParloBench
