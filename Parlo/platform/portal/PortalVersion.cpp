/*
 * Reads the version property of one portal interface, blocking for up to the timeout. No
 * connection, an error reply or an empty one gives 0, as does a value that is not a number, so
 * callers cannot tell these apart.
 */
#include "PortalVersion.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace Parlo {

unsigned portalVersion(const QDBusConnection& bus, const QString& interface,
                       std::chrono::milliseconds timeout) {
    if (!bus.isConnected())
        return 0;
    QDBusMessage get = QDBusMessage::createMethodCall(
        PortalNames::service, PortalNames::path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, int(timeout.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toUInt();
}

} // namespace Parlo
