/*
 * Checks the lock query against a fake screen saver on the session bus, in three states: absent,
 * present but inactive, and active.
 */
#include "Parlo/platform/permissions/SessionLock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <gtest/gtest.h>

namespace ParloTesting {
namespace {

// The desktop's screen saver on the test's private session bus.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    bool active = false;

public slots:
    // Only slots marked scriptable are exported by the registration below, so the marker is what
    // makes this callable over the bus.
    Q_SCRIPTABLE bool GetActive() { return active; }
};

TEST(SessionLock, FollowsTheScreenSaverAndCountsNoAnswerAsUnlocked) {
    const int timeoutMs = 1000;
    EXPECT_FALSE(Parlo::SessionLock::isLocked(timeoutMs)) << "nothing answers";

    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeScreenSaver saver;
    // The object goes up before the name, so whoever finds the name also finds the object.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                   QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    EXPECT_FALSE(Parlo::SessionLock::isLocked(timeoutMs));
    saver.active = true;
    EXPECT_TRUE(Parlo::SessionLock::isLocked(timeoutMs));

    // The connection is shared by the process, so the name would otherwise outlast this test.
    bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
}

} // namespace
} // namespace ParloTesting

#include "SessionLockTest.moc"
