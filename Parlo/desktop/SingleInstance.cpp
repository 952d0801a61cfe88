/*
 * Lets the session bus decide which process is the one instance, and passes incoming bus calls on
 * as signals. claim() either ends up owning the name, or withdraws its object and calls ShowSetup
 * on the owner.
 */
#include "SingleInstance.h"

#include "Parlo/instance/InstanceAddress.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace Parlo {

namespace {
// Tokens are short; anything longer did not come from a launcher.
constexpr qsizetype maximumTokenLength = 512;
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {}

bool SingleInstance::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    // Exported before the name is requested, so a caller that finds the name also finds the slots.
    bus.registerObject(InstanceAddress::objectPath(), this, QDBusConnection::ExportScriptableSlots);
    const auto reply = bus.interface()->registerService(
        InstanceAddress::service(), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(InstanceAddress::objectPath());
    QDBusMessage call =
        QDBusMessage::createMethodCall(InstanceAddress::service(), InstanceAddress::objectPath(),
                                       InstanceAddress::interface(), QStringLiteral("ShowSetup"));
    call << takeActivationToken();
    // Waits at most two seconds; the reply is not looked at, as the result is false either way.
    bus.call(call, QDBus::Block, 2000);
    return false;
}

// The slot's name is the D-Bus method name that claim() calls. An overlong token is replaced by an
// empty one, and the request still goes out.
void SingleInstance::ShowSetup(const QString& activationToken) {
    emit showSetupRequested(activationToken.size() <= maximumTokenLength ? activationToken
                                                                         : QString());
}

QString SingleInstance::takeActivationToken() {
    for (const char* variable : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(variable);
        // Unset even when the value is then rejected as too long.
        qunsetenv(variable);
        if (!token.isEmpty() && token.size() <= maximumTokenLength)
            return token;
    }
    return {};
}

void SingleInstance::PushToTalk(const QString& command) {
    emit pushToTalkRequested(command);
}

} // namespace Parlo
