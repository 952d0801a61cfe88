#include "PushToTalkSender.h"

#include "InstanceAddress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace Parlo {

namespace {
// A running instance answers at once; a hung one must not hold the compositor's binding.
constexpr int replyTimeoutMs = 2000;
} // namespace

QString PushToTalkSender::send(const QString& command) {
    // Qt makes its registry of custom metatypes when the first one is registered and destroys
    // it in reverse order of making at exit. Made by the connection's own D-Bus types, it went
    // before the connection's thread, which warned of invalid types when a message (the bus's
    // greeting) was still being read as the process ended. Made first, it outlives the thread.
    qRegisterMetaType<QDBusVariant>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("No session bus: Parlo cannot be reached.");
    QDBusMessage call =
        QDBusMessage::createMethodCall(InstanceAddress::service(), InstanceAddress::objectPath(),
                                       InstanceAddress::interface(), QStringLiteral("PushToTalk"));
    call << command;
    const QDBusMessage reply = bus.call(call, QDBus::Block, replyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    if (reply.errorName() == QLatin1StringView("org.freedesktop.DBus.Error.ServiceUnknown"))
        return QStringLiteral("Parlo is not running.");
    return reply.errorMessage();
}

} // namespace Parlo
