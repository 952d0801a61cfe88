#include "PortalShortcut.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>

namespace Parlo {

void PortalShortcut::registerTypes() {
    // Qt D-Bus finds a slot's argument types by name, and a type's name is known only once the
    // type has been registered: without this, connecting Activated to a slot taking a
    // QDBusObjectPath fails until something else happens to register it.
    qRegisterMetaType<QDBusObjectPath>();
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

QList<PortalShortcut> PortalShortcut::listFrom(const QVariant& value) {
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    return qdbus_cast<QList<PortalShortcut>>(value.value<QDBusArgument>());
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace Parlo
