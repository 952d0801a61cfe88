#include "SingleInstance.h"

#include "AppInfo.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace Parlo {

namespace {
const QString objectPath = QStringLiteral("/org/parlo/Parlo");
}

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
    const QDBusMessage call = QDBusMessage::createMethodCall(
        AppInfo::dbusService(), objectPath, AppInfo::dbusService(), QStringLiteral("ShowSetup"));
    bus.call(call, QDBus::Block, 2000);
    return false;
}

void SingleInstance::ShowSetup() {
    emit showSetupRequested();
}

} // namespace Parlo
