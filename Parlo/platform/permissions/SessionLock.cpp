/*
 * Asks two D-Bus services in turn whether the session is locked, blocking the caller on each. A
 * missing bus, an error reply, a timeout or an empty answer reads as no, so a silent logind still
 * leaves the decision to the screen saver.
 */
#include "SessionLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace Parlo {

// The screen saver is asked only when logind does not say locked, so with 250 ms for each the
// worst case is about 500 ms.
bool SessionLock::isLocked(int timeoutMilliseconds) {
    return logindSaysLocked(timeoutMilliseconds) || screenSaverActive(timeoutMilliseconds);
}

bool SessionLock::logindSaysLocked(int timeoutMilliseconds) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    // "auto" is the session of the calling process.
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("LockedHint");
    const auto reply = bus.call(call, QDBus::Block, timeoutMilliseconds);
    // Properties.Get wraps the value in a D-Bus variant, which has to be unwrapped before toBool;
    // GetActive below returns a bare boolean.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool SessionLock::screenSaverActive(int timeoutMilliseconds) {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                               QStringLiteral("/org/freedesktop/ScreenSaver"),
                                               QStringLiteral("org.freedesktop.ScreenSaver"),
                                               QStringLiteral("GetActive"));
    const auto reply = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

} // namespace Parlo
