/*
 * Follows the desktop's colour scheme over the D-Bus session bus. The constructor subscribes to
 * changes and then sends one asynchronous Read; the reply and later signals both end in assign,
 * which unwraps the value, maps it to a Scheme and emits schemeChanged if it differs from the
 * stored one. Without a session bus nothing is sent and scheme() stays empty.
 */
#include "ColorSchemePortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Parlo {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read answers a variant holding the value's variant; the signal carries the value's variant.
QVariant unwrapped(QVariant value) {
    // Handles any depth of nesting. Both callers have already removed one layer, so a Read reply
    // takes one turn here and a signal's value none.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

ColorSchemePortal::ColorSchemePortal(QObject* parent)
    : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so that no change can slip in between the two.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                // An error, including no answer within 2000 ms, leaves the scheme as it was.
                if (!reply.isError())
                    assign(reply.value().variant());
                finished->deleteLater();
            });
}

ColorSchemePortal::Scheme ColorSchemePortal::fromValue(uint value) {
    switch (value) {
    case 1:
        return Scheme::dark;
    case 2:
        return Scheme::light;
    default:
        return Scheme::noPreference;
    }
}

void ColorSchemePortal::settingChanged(const QString& group, const QString& key,
                                       const QDBusVariant& value) {
    if (group == appearanceGroup && key == colorSchemeKey)
        assign(value.variant());
}

void ColorSchemePortal::assign(const QVariant& value) {
    const QVariant inner = unwrapped(value);
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    const Scheme scheme = ok ? fromValue(number) : Scheme::noPreference;
    // An empty optional equals no Scheme, so the first value received emits the signal even when
    // it is noPreference.
    if (scheme_ == scheme)
        return;
    scheme_ = scheme;
    emit schemeChanged();
}

} // namespace Parlo
