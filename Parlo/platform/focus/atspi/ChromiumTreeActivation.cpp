// glib names a struct member `signals`, which Qt defines as a keyword: glib comes first.
#include <atspi/atspi.h>

#include "ChromiumTreeActivation.h"

#include "AccessibleReader.h"
#include "GObjectRef.h"

#include <QDBusMessage>

namespace Parlo {

namespace {

constexpr int announcementDelayMilliseconds = 50;
constexpr qint64 lookIntervalMilliseconds = 500;
const QString connectionName = QStringLiteral("parlo-chromium-announcements");

// Where libatspi finds the accessibility bus, short of the X root window's property, which only
// a session without a bus launcher sets.
QString accessibilityBusAddress() {
    const QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().constFirst().toString()
               : QString();
}

// Asking for the attributes is what switches the page tree on.
bool askForAttributes(AtspiAccessible* application) {
    GError* error = nullptr;
    GHashTable* attributes = atspi_accessible_get_attributes(application, &error);
    if (attributes)
        g_hash_table_unref(attributes);
    if (!error)
        return true;
    g_clear_error(&error);
    return false;
}

} // namespace

ChromiumTreeActivation::ChromiumTreeActivation() {
    announced_.setSingleShot(true);
    announced_.setInterval(announcementDelayMilliseconds);
    QObject::connect(&announced_, &QTimer::timeout, [this] { activateNew(); });
    const QString address = accessibilityBusAddress();
    if (address.isEmpty())
        return;
    bus_ = QDBusConnection::connectToBus(address, connectionName);
    // The registry reports on its root object every application that joins or leaves the bus.
    bus_->connect(QStringLiteral("org.a11y.atspi.Registry"),
                  QStringLiteral("/org/a11y/atspi/accessible/root"),
                  QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("ChildrenChanged"),
                  &announced_, SLOT(start()));
}

ChromiumTreeActivation::~ChromiumTreeActivation() {
    if (bus_) {
        bus_.reset();
        QDBusConnection::disconnectFromBus(connectionName);
    }
}

void ChromiumTreeActivation::activateNewNowAndThen() {
    if (lastLook_.isValid() && lastLook_.elapsed() < lookIntervalMilliseconds)
        return;
    activateNew();
}

int ChromiumTreeActivation::activateNew() {
    lastLook_.start();
    int asked = 0;
    QSet<QString> seen;
    AccessibleReader::forEachApplication([&](AtspiAccessible* application) {
        const QString bus = AccessibleReader::idOf(application).busName;
        if (seen_.contains(bus)) {
            seen.insert(bus);
            return true;
        }
        // An application still starting may not answer yet: it is asked again at the next look.
        const QString toolkit = AccessibleReader::toolkitOf(application);
        if (toolkit.isEmpty())
            return true;
        if (toolkit == QLatin1String(toolkitName)) {
            if (!askForAttributes(application))
                return true;
            ++asked;
        }
        seen.insert(bus);
        return true;
    });
    seen_ = std::move(seen);
    return asked;
}

bool ChromiumTreeActivation::isChromium(AtspiAccessible* accessible) {
    return AccessibleReader::toolkitOf(accessible) == QLatin1String(toolkitName);
}

bool ChromiumTreeActivation::windowIsActive(AtspiAccessible* accessible) {
    GError* error = nullptr;
    GObjectRef<AtspiAccessible> application{atspi_accessible_get_application(accessible, &error)};
    if (error) {
        g_clear_error(&error);
        return false;
    }
    if (!application.object)
        return false;
    const int windows = atspi_accessible_get_child_count(application.object, nullptr);
    for (int w = 0; w < windows; ++w) {
        GObjectRef<AtspiAccessible> window{
            atspi_accessible_get_child_at_index(application.object, w, nullptr)};
        if (window.object && AccessibleReader::hasState(window.object, ATSPI_STATE_ACTIVE))
            return true;
    }
    return false;
}

} // namespace Parlo
