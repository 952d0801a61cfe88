/*
 * Turns a launch's token into messages sent to the root window: first a request to activate the
 * window, then a text, cut into chunks, that ends the launch. Without a token or a display, Qt's
 * own activation is used and nothing is reported. One error trap in activate() spans both sends.
 */
#include "X11WindowActivation.h"

// Qt before Xlib, whose macros (Status, Bool) break Qt's headers.
#include <QRegularExpression>
#include <QWindow>

#include "Parlo/platform/x11/X11Display.h"
#include "Parlo/platform/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <cstring>

namespace Parlo {

namespace {

// The source indication of _NET_ACTIVE_WINDOW, where 1 is a normal application and 2 a pager.
constexpr long sourceIsApplication = 1;
// A startup-notification message travels in client messages of 20 bytes each.
constexpr int startupChunk = 20;

} // namespace

X11WindowActivation::X11WindowActivation(X11Display& display)
    : display_(display) {}

std::optional<unsigned long> X11WindowActivation::launchTime(const QString& startupId) {
    // Anchored at the end: "host_TIME123" gives 123, "_TIME123_x" gives nothing.
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]{1,10})$"));
    const QRegularExpressionMatch match = time.match(startupId);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = match.captured(1).toULongLong(&ok);
    // Ten digits can exceed the 32 bits of an X timestamp (the largest is 4294967295), and 0 would
    // mean CurrentTime, so neither counts as a launch time.
    if (!ok || value == 0 || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<unsigned long>(value);
}

QByteArray X11WindowActivation::removeMessage(const QString& startupId) {
    // Inside a quoted value, `"` and `\` take a backslash.
    QByteArray id = startupId.toUtf8();
    // Backslashes come first; the other way round, those added before quotes would be doubled.
    id.replace('\\', "\\\\").replace('"', "\\\"");
    return "remove: ID=\"" + id + '"';
}

void X11WindowActivation::activate(QWindow& window, const QString& token) {
    Display* display = display_.get();
    if (token.isEmpty() || !display) {
        window.requestActivate();
        return;
    }
    X11ErrorTrap trap(display);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = static_cast<Window>(window.winId());
    message.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = sourceIsApplication;
    message.xclient.data.l[1] = static_cast<long>(launchTime(token).value_or(CurrentTime));
    // Window managers listen on the root window with these masks, so the event goes there although
    // it names another window.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    sendStartupMessage(removeMessage(token));
    trap.sync();
}

void X11WindowActivation::sendStartupMessage(const QByteArray& text) {
    Display* display = display_.get();
    // Relies on activate() having ruled out a null display.
    const Window root = DefaultRootWindow(display);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    // The message ends with its terminating zero byte.
    const QByteArray bytes = text + '\0';
    // A text of 45 bytes with its zero goes out as 20, 20 and 5. Only the first chunk carries the
    // "begin" atom, and the zeroed event pads the last one.
    for (qsizetype offset = 0; offset < bytes.size(); offset += startupChunk) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = root;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        const qsizetype length = std::min<qsizetype>(startupChunk, bytes.size() - offset);
        std::memcpy(event.xclient.data.b, bytes.constData() + offset, std::size_t(length));
        XSendEvent(display, root, False, PropertyChangeMask, &event);
    }
}

} // namespace Parlo
