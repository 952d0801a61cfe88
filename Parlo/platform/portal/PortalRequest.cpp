/*
 * Carries one portal call from sending to its single callback. send() subscribes first and calls
 * second; after that either the Response signal or an error reply reaches finish(), which
 * unsubscribes, schedules deletion and calls done_.
 */
#include "PortalRequest.h"

#include "PortalNames.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Parlo {

QString PortalRequest::newToken() {
    static unsigned counter = 0;
    return QStringLiteral("parlo%1").arg(++counter);
}

PortalRequest::PortalRequest(const QDBusConnection& bus, Done done, QObject* parent)
    : QObject(parent)
    , bus_(bus)
    , done_(std::move(done)) {}

void PortalRequest::send(const QDBusConnection& bus, const QDBusMessage& call, const QString& token,
                         QObject* parent, Done done) {
    auto* request = new PortalRequest(bus, std::move(done), parent);
    // The portal drops the leading colon of the bus name and turns dots into underscores: :1.42
    // with token parlo1 gives a path ending in /request/1_42/parlo1.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    request->listen(PortalNames::path + QStringLiteral("/request/") + sender + u'/' + token);

    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request,
            [request](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // The Response signal may overtake the method's reply; the finished request then
                // still exists until the event loop deletes it.
                if (request->finished_)
                    return;
                const QDBusPendingReply<QDBusObjectPath> reply = *call;
                if (reply.isError())
                    request->finish(failed, {});
                else if (reply.value().path() != request->path_)
                    request->listen(reply.value().path()); // a portal that names it otherwise
            });
}

void PortalRequest::listen(const QString& path) {
    // A portal that returns another path moves the subscription there, so one path at a time is
    // listened to.
    if (!path_.isEmpty())
        bus_.disconnect(PortalNames::service, path_, PortalNames::request,
                        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    path_ = path;
    bus_.connect(PortalNames::service, path_, PortalNames::request, QStringLiteral("Response"),
                 this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::onResponse(uint response, const QVariantMap& results) {
    finish(response, results);
}

void PortalRequest::finish(uint response, const QVariantMap& results) {
    if (finished_)
        return;
    finished_ = true;
    bus_.disconnect(PortalNames::service, path_, PortalNames::request, QStringLiteral("Response"),
                    this, SLOT(onResponse(uint, QVariantMap)));
    // Deferred rather than immediate, since done_ is a member and still has to run.
    deleteLater();
    done_(response, results);
}

} // namespace Parlo
