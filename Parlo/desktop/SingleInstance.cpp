#include "SingleInstance.h"

#include "AppInfo.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace Parlo {

namespace {
const QString objectPath = QStringLiteral("/org/parlo/Parlo");
// Tokens are short; anything longer did not come from a launcher.
constexpr qsizetype maximumTokenLength = 512;
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

bool SingleInstance::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const auto reply = bus.interface()->registerService(
        AppInfo::dbusService(), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(objectPath);
    QDBusMessage call = QDBusMessage::createMethodCall(
        AppInfo::dbusService(), objectPath, AppInfo::dbusService(), QStringLiteral("ShowSetup"));
    call << takeActivationToken();
    bus.call(call, QDBus::Block, 2000);
    return false;
}

void SingleInstance::ShowSetup(const QString& activationToken) {
    emit showSetupRequested(activationToken.size() <= maximumTokenLength ? activationToken
                                                                         : QString());
}

QString SingleInstance::takeActivationToken() {
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(variable);
        qunsetenv(variable);
        if (!token.isEmpty() && token.size() <= maximumTokenLength)
            return token;
    }
    return {};
}

void SingleInstance::PushToTalk(const QString& command) {
    emit pushToTalkRequested(command);
}

QString SingleInstance::sendPushToTalk(const QString& command) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("No session bus: Parlo cannot be reached.");
    QDBusMessage call = QDBusMessage::createMethodCall(
        AppInfo::dbusService(), objectPath, AppInfo::dbusService(), QStringLiteral("PushToTalk"));
    call << command;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    if (reply.errorName() == QLatin1StringView("org.freedesktop.DBus.Error.ServiceUnknown"))
        return QStringLiteral("Parlo is not running.");
    return reply.errorMessage();
}

} // namespace Parlo
