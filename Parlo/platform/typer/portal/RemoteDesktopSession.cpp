/*
 * Runs a portal session over D-Bus and sends keysyms into it. Each setup step goes through
 * `request`, which suspends until `requestAnswered` and leaves the results in `answer_`, so one
 * request runs at a time and its results must be read before the next. `handle_` is set after
 * CreateSession, `started_` only once Start has granted a keyboard. `forget` clears both, whether
 * the session ends by `close`, a failed keysym or the desktop's Closed signal.
 */
#include "RemoteDesktopSession.h"

#include "Parlo/platform/portal/PortalNames.h"
#include "Parlo/platform/portal/PortalRequest.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace Parlo {

namespace {

ParloCore::ServiceError sessionRefused() {
    return ParloCore::ServiceError(QStringLiteral(
        "The desktop did not allow Parlo to type. Parlo asks again at the next dictation."));
}

} // namespace

RemoteDesktopSession::RemoteDesktopSession(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , bus_(bus) {}

RemoteDesktopSession::~RemoteDesktopSession() {
    close();
}

// Appends `options` as the last argument, sends the call and waits for the answer. Running out of
// patience is returned as `cancelled`, so callers handle it just like a refusal.
QCoro::Task<uint> RemoteDesktopSession::request(QString method, QVariantList arguments,
                                                QVariantMap options,
                                                std::chrono::milliseconds patience) {
    const QString token = PortalRequest::newToken();
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(PortalNames::service, PortalNames::path,
                                                       PortalNames::remoteDesktop, method);
    arguments.append(options);
    call.setArguments(arguments);
    // Emptied first, so that a request that times out does not leave the results of the one before
    // it to be read.
    answer_.clear();
    const unsigned id = ++requests_;
    PortalRequest::send(bus_, call, token, this,
                        [this, id](uint response, const QVariantMap& results) {
                            if (id != requests_)
                                return;
                            answer_ = results;
                            emit requestAnswered(response);
                        });
    const std::optional<uint> response =
        co_await qCoro(this, &RemoteDesktopSession::requestAnswered, patience);
    // Makes the id of the abandoned request stale: if request 2 times out, the counter goes to 3,
    // and a late answer carrying 2 is dropped by the lambda.
    if (!response)
        ++requests_;
    co_return response.value_or(PortalRequest::cancelled);
}

QCoro::Task<> RemoteDesktopSession::ensureStarted() {
    if (started())
        co_return;
    // `answer_` and the signal serve a single request, and the user may take up to two minutes to
    // answer. A second caller in that time gets an error instead of a second dialog.
    if (starting_)
        throw ParloCore::ServiceError(
            QStringLiteral("Parlo is still waiting for the desktop to allow typing."));
    if (!bus_.isConnected())
        throw ParloCore::ServiceError(
            QStringLiteral("Typing needs the desktop portal, and there is no session bus."));
    starting_ = true;
    // Arguments named, not temporaries in the co_await expressions: g++ 12 destroys those twice.
    const QVariantList none;
    const QVariantMap naming{{QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
    const uint created =
        co_await request(QStringLiteral("CreateSession"), none, naming, requestPatience);
    const QString handle = answer_.value(QStringLiteral("session_handle")).toString();
    if (created != PortalRequest::success || handle.isEmpty()) {
        starting_ = false;
        throw sessionRefused();
    }
    handle_ = handle;
    // Subscribed before devices are selected, so a session that the desktop closes during the
    // dialog is noticed too. `handle_` is then empty and `close` below has nothing to do.
    bus_.connect(PortalNames::service, handle_, PortalNames::session, QStringLiteral("Closed"),
                 this, SLOT(onSessionClosed(QVariantMap)));
    const QVariantList session{QVariant::fromValue(QDBusObjectPath(handle_))};
    const QVariantMap keyboard{{QStringLiteral("types"), keyboardDevice}};
    uint answered =
        co_await request(QStringLiteral("SelectDevices"), session, keyboard, requestPatience);
    if (answered == PortalRequest::success) {
        const QVariantList startArguments{session.first(), QString()}; // no parent window
        const QVariantMap noOptions;
        answered =
            co_await request(QStringLiteral("Start"), startArguments, noOptions, startPatience);
    }
    // A bit mask: 3 passes because 3 & 1 is 1, while 2 has no keyboard bit. A missing value reads
    // as 0 and counts as refused.
    const uint devices = answer_.value(QStringLiteral("devices")).toUInt();
    // Reset before the throw below, or every later typing would be told that Parlo is still
    // waiting.
    starting_ = false;
    if (answered != PortalRequest::success || !(devices & keyboardDevice)) {
        close();
        throw sessionRefused();
    }
    started_ = true;
}

void RemoteDesktopSession::sendKeysym(unsigned long keysym, bool pressed) {
    if (!started())
        throw sessionRefused();
    QDBusMessage call = QDBusMessage::createMethodCall(PortalNames::service, PortalNames::path,
                                                       PortalNames::remoteDesktop,
                                                       QStringLiteral("NotifyKeyboardKeysym"));
    // The casts set the D-Bus argument types the portal method expects: a signed keysym and an
    // unsigned state, 1 for pressed and 0 for released.
    call << QVariant::fromValue(QDBusObjectPath(handle_)) << QVariantMap() << int(keysym)
         << uint(pressed ? 1 : 0);
    lastKeysym_ = bus_.asyncCall(call);
}

QCoro::Task<> RemoteDesktopSession::confirmKeysyms() {
    if (!lastKeysym_)
        co_return;
    // Copied and reset before the wait, because `lastKeysym_` may change while the coroutine is
    // suspended: a new keysym replaces it and a Closed signal clears it.
    const QDBusPendingCall last = *lastKeysym_;
    lastKeysym_.reset();
    const QDBusMessage reply = co_await last;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        forget();
        throw ParloCore::ServiceError(
            QStringLiteral("The desktop ended Parlo's typing session. Parlo asks again at the "
                           "next dictation."));
    }
}

void RemoteDesktopSession::close() {
    if (handle_.isEmpty())
        return;
    // `forget` empties `handle_`, so the path is copied for the Close call. That call is not
    // waited for, which lets the destructor use this method.
    const QString handle = handle_;
    forget();
    if (bus_.isConnected())
        bus_.asyncCall(QDBusMessage::createMethodCall(
            PortalNames::service, handle, PortalNames::session, QStringLiteral("Close")));
}

void RemoteDesktopSession::forget() {
    // The subscription is identified by the path, so it has to be removed before `handle_` is
    // cleared.
    if (!handle_.isEmpty())
        bus_.disconnect(PortalNames::service, handle_, PortalNames::session,
                        QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
    handle_.clear();
    started_ = false;
    lastKeysym_.reset();
}

void RemoteDesktopSession::onSessionClosed(const QVariantMap&) {
    forget();
}

} // namespace Parlo
