#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace Parlo {

// One entry of the GlobalShortcuts portal's shortcut lists (D-Bus `(sa{sv})`): the
// application's id for it and its properties ("description", "preferred_trigger" going out,
// "trigger_description" coming back).
struct PortalShortcut {
    QString id;
    QVariantMap properties;

    // Makes the type, its list and the object path of the portal's signals known to Qt D-Bus;
    // call before the first use.
    static void registerTypes();
    // The list inside a portal result, empty when `value` holds none.
    static QList<PortalShortcut> listFrom(const QVariant& value);
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

} // namespace Parlo

Q_DECLARE_METATYPE(Parlo::PortalShortcut)
