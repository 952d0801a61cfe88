/*
 * Reads the active window from a property of the root window, then looks up its process, id or
 * class. Each public call reads that property afresh, so two calls can describe different windows
 * if the focus moves in between. activeWindow() uses the display without checking it, so callers
 * have to make sure there is one first, as processId() and windowId() do.
 */
#include "X11FrontmostApplication.h"

#include "Parlo/platform/x11/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

namespace Parlo {

namespace {

// One CARDINAL or WINDOW value of a 32-bit property, or 0.
unsigned long readCardinal(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &actualFormat,
                           &count, &remaining, &data) != Success)
        return 0;
    unsigned long value = 0;
    // Xlib hands over format-32 items as unsigned long, even where that is 64 bits wide, hence the
    // cast. A missing property or one of another type fails these tests and reads as 0.
    if (data && actualType == type && actualFormat == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

} // namespace

X11FrontmostApplication::X11FrontmostApplication(X11Display& display)
    : display_(display) {}

std::optional<qint32> X11FrontmostApplication::processId() {
    if (!display_.get())
        return std::nullopt;
    const Window window = activeWindow();
    if (window == None)
        return std::nullopt;
    if (auto pid = serverRecordedPid(window))
        return pid;
    return advertisedPid(window);
}

std::optional<quint64> X11FrontmostApplication::windowId() {
    if (!display_.get())
        return std::nullopt;
    const Window window = activeWindow();
    if (window == None)
        return std::nullopt;
    return quint64(window);
}

QStringList X11FrontmostApplication::windowClass() {
    const auto window = windowId();
    if (!window)
        return {};
    XClassHint hint{nullptr, nullptr};
    QStringList names;
    // The window may vanish after its id was read; the call then returns 0 and the list stays
    // empty.
    if (XGetClassHint(display_.get(), Window(*window), &hint)) {
        for (char* name : {hint.res_name, hint.res_class}) {
            if (!name)
                continue;
            // Xlib allocates both strings, so each is freed once it has been copied.
            names.append(QString::fromLocal8Bit(name).toLower());
            XFree(name);
        }
    }
    display_.sync();
    return names;
}

unsigned long X11FrontmostApplication::activeWindow() {
    Display* display = display_.get();
    const Window window =
        readCardinal(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    display_.sync();
    return window;
}

std::optional<qint32> X11FrontmostApplication::serverRecordedPid(unsigned long window) {
    if (!display_.hasExtension("X-Resource"))
        return std::nullopt;
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display_.get(), 1, &spec, &count, &values) != Success)
        return std::nullopt;
    std::optional<qint32> pid;
    // Takes the first entry with a positive pid; XResGetClientPid() gives -1 for an entry that
    // holds none.
    for (long i = 0; i < count && !pid; ++i)
        if (const pid_t found = XResGetClientPid(&values[i]); found > 0)
            pid = qint32(found);
    XResClientIdsDestroy(count, values);
    return pid;
}

std::optional<qint32> X11FrontmostApplication::advertisedPid(unsigned long window) {
    const auto pid = readCardinal(display_.get(), window, "_NET_WM_PID", XA_CARDINAL);
    // readCardinal() returns 0 for a missing property, so 0 means that no pid was advertised.
    if (!display_.sync() || pid == 0)
        return std::nullopt;
    return qint32(pid);
}

} // namespace Parlo
