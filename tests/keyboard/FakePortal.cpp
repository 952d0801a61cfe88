/*
 * Runs a python-dbusmock template as a child process and steers it over the session bus. The
 * constructor waits for the portal's bus name to appear and the destructor for it to vanish, so
 * fakes can follow one another in one test program. In between, the small methods pass through
 * control(), which calls the template's mock interface and blocks for the reply.
 */
#include "FakePortal.h"

#include "Parlo/platform/portal/PortalNames.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace ParloTesting {

FakePortal::FakePortal(const QVariantMap& parameters, const QString& portalTemplate) {
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                          QStringLiteral("--template"), portalTemplate};
    // The parameters travel as one compact JSON object on the command line, for example
    // {"global_shortcuts_version":1}.
    if (!parameters.isEmpty())
        arguments << QStringLiteral("--parameters")
                  << QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(parameters))
                                           .toJson(QJsonDocument::Compact));
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(SYSTEM_PYTHON), arguments);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // Waits up to 10 seconds for a live process and a registered name. A failure only leaves
    // running_ false, so tests must check running() before they rely on the portal.
    running_ = QTest::qWaitFor(
        [&] {
            return process_.state() != QProcess::NotRunning &&
                   bus->isServiceRegistered(Parlo::PortalNames::service).value();
        },
        10000);
}

FakePortal::~FakePortal() {
    process_.terminate();
    // A fake that ignores the polite request for 3 seconds is killed; the second wait then
    // collects it.
    if (!process_.waitForFinished(3000))
        process_.kill();
    process_.waitForFinished(3000);
    // The name is gone before the next fake claims it.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const bool released = QTest::qWaitFor(
        [&] { return !bus->isServiceRegistered(Parlo::PortalNames::service).value(); }, 3000);
    if (!released)
        ADD_FAILURE() << "the fake portal kept its bus name";
}

// Blocks for at most 5 seconds. A failed call comes back as an error message, not as an exception.
QDBusMessage FakePortal::control(const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(Parlo::PortalNames::service, Parlo::PortalNames::path,
                                       QStringLiteral("org.freedesktop.DBus.Mock"), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

void FakePortal::setBindResponse(uint response) {
    control(QStringLiteral("SetBindResponse"), {response});
}

void FakePortal::press(const QString& id) {
    control(QStringLiteral("Press"), {id});
}

void FakePortal::release(const QString& id) {
    control(QStringLiteral("Release"), {id});
}

void FakePortal::closeSession() {
    control(QStringLiteral("CloseSession"));
}

QString FakePortal::lastPreferredTrigger() {
    const QDBusMessage reply = control(QStringLiteral("LastPreferredTrigger"));
    return reply.arguments().value(0).toString();
}

std::vector<std::pair<int, uint>> FakePortal::takeKeysyms() {
    // The list must be const: on a const QDBusArgument, beginArray() and beginStructure() read,
    // while the versions for a non-const one write. Each entry is a structure of a signed and an
    // unsigned integer, read in that order.
    const QDBusArgument list =
        control(QStringLiteral("Keysyms")).arguments().value(0).value<QDBusArgument>();
    std::vector<std::pair<int, uint>> keys;
    list.beginArray();
    while (!list.atEnd()) {
        int keysym = 0;
        uint state = 0;
        list.beginStructure();
        list >> keysym >> state;
        list.endStructure();
        keys.emplace_back(keysym, state);
    }
    list.endArray();
    return keys;
}

} // namespace ParloTesting
