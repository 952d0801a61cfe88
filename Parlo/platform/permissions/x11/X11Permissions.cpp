/*
 * Answers what an X11 desktop lets the program do, from the sound server, the accessibility bus,
 * the X server's extensions and the session lock. Microphone and secure input answers are cached
 * in members by a check or probe and read back by the header's getters, while accessibility is
 * asked afresh on each call. Bus calls that wait for a reply block the calling thread, so they
 * carry a short timeout.
 */
#include "X11Permissions.h"

#include "Parlo/platform/permissions/SessionLock.h"
#include "Parlo/platform/x11/X11Display.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

namespace Parlo {

namespace {

const QString a11yService = QStringLiteral("org.a11y.Bus");
const QString a11yPath = QStringLiteral("/org/a11y/bus");
const QString a11yStatus = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

struct SettingsProgram {
    QString program;
    QStringList microphoneArguments;
    QStringList accessibilityArguments;
};

} // namespace

X11Permissions::X11Permissions(X11Display& display, bool grabsMeanSecureInput,
                               bool typingNeedsAccessibility)
    : display_(display)
    , grabsMeanSecureInput_(grabsMeanSecureInput)
    , typingNeedsAccessibility_(typingNeedsAccessibility)
    , soundServerWatch_([this] { checkMicrophone(); })
    , grabProbe_(display)
    , keyboardExtensions_(display.hasExtension("XTEST") &&
                          display.hasExtension("XInputExtension")) {
    // Not awaited: the constructor returns at once and the answer is stored when the coroutine
    // resumes.
    checkMicrophone();
}

QCoro::Task<> X11Permissions::checkMicrophone() {
    microphone_ = co_await soundServer_.check();
}

QCoro::Task<MicrophoneStatus> X11Permissions::requestMicrophone() {
    co_await checkMicrophone();
    co_return MicrophoneStatus(microphone_);
}

bool X11Permissions::isAccessibilityTrusted() {
    // Without both X extensions the bus is never asked, which spares the blocking call.
    return keyboardExtensions_ && accessibilityBusEnabled();
}

bool X11Permissions::accessibilityBusEnabled() {
    auto call = QDBusMessage::createMethodCall(a11yService, a11yPath, propertiesInterface,
                                               QStringLiteral("Get"));
    call << a11yStatus << QStringLiteral("IsEnabled");
    const auto reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, busTimeoutMilliseconds);
    // A timeout arrives as an error reply, so a silent bus reads as off.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

void X11Permissions::requestAccessibility() {
    auto call = QDBusMessage::createMethodCall(a11yService, a11yPath, propertiesInterface,
                                               QStringLiteral("Set"));
    // Properties.Set takes its value as a D-Bus variant; a bare bool would give the call the wrong
    // signature.
    call << a11yStatus << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    QDBusConnection::sessionBus().send(call);
}

bool X11Permissions::probeSecureInput() {
    // A keyboard held elsewhere settles the answer and skips the lock query, which may wait 250 ms
    // on each of two buses.
    secureInput_ = (grabsMeanSecureInput_ && grabProbe_.keyboardHeldElsewhere()) ||
                   SessionLock::isLocked(busTimeoutMilliseconds);
    return secureInput_;
}

void X11Permissions::openSettings(Permission permission) {
    const SettingsProgram programs[] = {
        {QStringLiteral("gnome-control-center"),
         {QStringLiteral("sound")},
         {QStringLiteral("universal-access")}},
        {QStringLiteral("systemsettings"),
         {QStringLiteral("kcm_pulseaudio")},
         {QStringLiteral("kcm_access")}},
    };
    for (const auto& settings : programs) {
        const auto path = QStandardPaths::findExecutable(settings.program);
        if (path.isEmpty())
            continue;
        const auto& arguments = permission == Permission::microphone
                                    ? settings.microphoneArguments
                                    : settings.accessibilityArguments;
        // A program that is found but fails to start falls through to the next one; with only
        // systemsettings installed, a microphone request runs it with kcm_pulseaudio.
        if (QProcess::startDetached(path, arguments))
            return;
    }
    showHelp(permission);
}

} // namespace Parlo
