/*
 * Turns signals of the GlobalShortcuts portal into presses, releases and cancels of the base
 * class. start() subscribes once and opens a session; the answer to CreateSession leads to
 * bindShortcuts(), and the answer to BindShortcuts leads to the bound or the refused state. Both
 * answers arrive asynchronously, so each request carries the value of generation_ it was sent
 * under and its answer is dropped when that has moved on. Activated and Deactivated count while a
 * session is bound and they name that session.
 */
#include "GlobalShortcutsTap.h"

#include "Parlo/platform/keyboard/KeyboardAdvice.h"
#include "Parlo/platform/portal/PortalNames.h"
#include "Parlo/platform/portal/PortalRequest.h"
#include "Parlo/platform/portal/PortalShortcut.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <algorithm>

namespace Parlo {

namespace {

const QString dictateId = QStringLiteral("dictate");
const QString cancelId = QStringLiteral("cancel");

QDBusMessage portalCall(const QString& method) {
    return QDBusMessage::createMethodCall(PortalNames::service, PortalNames::path,
                                          PortalNames::globalShortcuts, method);
}

// The shortcut in the trigger notation the GlobalShortcuts portal accepts ("CTRL+ALT+k").
QString portalTrigger(const SignalledShortcut& shortcut) {
    QStringList parts = shortcut.modifierNames({"CTRL", "ALT", "SHIFT", "LOGO"});
    parts.append(shortcut.keysymName());
    return parts.join(u'+');
}

} // namespace

GlobalShortcutsTap::GlobalShortcutsTap(const QDBusConnection& bus,
                                       std::shared_ptr<KeyboardTapStatus> status, QObject* parent)
    : SignalledShortcutTap(std::move(status), parent)
    , bus_(bus) {
    PortalShortcut::registerTypes();
}

GlobalShortcutsTap::~GlobalShortcutsTap() {
    closeSession();
}

// A further call replaces the handler and leaves the running session and its subscriptions alone.
bool GlobalShortcutsTap::start(Handler handler) {
    setHandler(std::move(handler));
    if (!bus_.isConnected())
        return false;
    if (started_)
        return true;
    started_ = true;
    const bool subscribed =
        bus_.connect(PortalNames::service, PortalNames::path, PortalNames::globalShortcuts,
                     QStringLiteral("Activated"), this,
                     SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap))) &&
        bus_.connect(PortalNames::service, PortalNames::path, PortalNames::globalShortcuts,
                     QStringLiteral("Deactivated"), this,
                     SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    if (!subscribed)
        qWarning("Parlo: cannot listen to the GlobalShortcuts portal's signals");
    portalWatcher_ = new QDBusServiceWatcher(PortalNames::service, bus_,
                                             QDBusServiceWatcher::WatchForUnregistration, this);
    // A portal that leaves the bus takes its sessions with it. In the waiting state this also
    // gives up on an answer that can no longer come; a refused state stays as it is, so its advice
    // remains visible.
    connect(portalWatcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (state_ == State::waiting || state_ == State::bound)
            endSession(State::closed);
    });
    openSession();
    return true;
}

void GlobalShortcutsTap::combinationChanged() {
    if (!started_)
        return;
    // A request is out, so the change is just noted here; the steps that follow an answer look at
    // stale_. In the other states the session is replaced at once, after releasing a shortcut that
    // may be held, because its Deactivated would name a session that is no longer ours.
    if (state_ == State::waiting) {
        stale_ = true;
        return;
    }
    releaseShortcut();
    closeSession();
    openSession();
}

void GlobalShortcutsTap::openSession() {
    // The number is captured by the answer's callback. If a session opened as 3 is closed,
    // closeSession() makes it 4 and the next openSession() 5, so a late answer still carrying 3
    // matches neither.
    const unsigned generation = ++generation_;
    stale_ = false;
    setState(State::waiting);
    // The first token names the request and is also given to PortalRequest::send(), which needs it
    // to match the answer; the session gets a separate one.
    const QString token = PortalRequest::newToken();
    QDBusMessage call = portalCall(QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
    PortalRequest::send(
        bus_, call, token, this, [this, generation](uint response, const QVariantMap& results) {
            if (generation != generation_)
                return;
            const QString handle = results.value(QStringLiteral("session_handle")).toString();
            if (response != PortalRequest::success || handle.isEmpty()) {
                setState(State::refused);
                return;
            }
            sessionHandle_ = handle;
            bus_.connect(PortalNames::service, sessionHandle_, PortalNames::session,
                         QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
            bindShortcuts(generation);
        });
}

void GlobalShortcutsTap::bindShortcuts(unsigned generation) {
    // The combination changed while CreateSession was out. Nothing is bound yet, so the new
    // session is dropped before the desktop can ask the user about an outdated trigger.
    if (stale_) {
        closeSession();
        openSession();
        return;
    }
    const QString token = PortalRequest::newToken();
    QVariantMap dictate{{QStringLiteral("description"), QStringLiteral("Hold to dictate")}};
    // Without a valid combination the shortcut is still offered, just with no suggested trigger.
    if (shortcut().valid())
        dictate.insert(QStringLiteral("preferred_trigger"), portalTrigger(shortcut()));
    const QList<PortalShortcut> shortcuts{
        {dictateId, dictate},
        {cancelId, {{QStringLiteral("description"), QStringLiteral("Cancel dictation")}}},
    };
    QDBusMessage call = portalCall(QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(sessionHandle_)) << QVariant::fromValue(shortcuts)
         << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    PortalRequest::send(
        bus_, call, token, this, [this, generation](uint response, const QVariantMap& results) {
            if (generation != generation_)
                return;
            // Checked before the response, so that an answer about the old combination, even a
            // refusal, leads to a new request instead of being shown.
            if (stale_) {
                closeSession();
                openSession();
                return;
            }
            const QList<PortalShortcut> bound =
                PortalShortcut::listFrom(results.value(QStringLiteral("shortcuts")));
            const auto dictate = std::find_if(bound.begin(), bound.end(),
                                              [](const auto& s) { return s.id == dictateId; });
            // A successful answer may still leave "dictate" out of its list; without it there is
            // nothing to hold, so that counts as refused. A missing "cancel" is accepted.
            if (response != PortalRequest::success || dictate == bound.end()) {
                endSession(State::refused);
                return;
            }
            // The description comes from the answer and not from the stored combination, since the
            // desktop may have bound another key.
            setState(State::bound,
                     dictate->properties.value(QStringLiteral("trigger_description")).toString());
        });
}

// The generation moves even when no session exists yet, which also cancels a CreateSession still
// under way. Closed is unsubscribed before Close is sent, so our own closing cannot come back as
// one by the desktop. The Close call is not waited for.
void GlobalShortcutsTap::closeSession() {
    ++generation_;
    if (sessionHandle_.isEmpty())
        return;
    bus_.disconnect(PortalNames::service, sessionHandle_, PortalNames::session,
                    QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
    if (bus_.isConnected())
        bus_.asyncCall(QDBusMessage::createMethodCall(
            PortalNames::service, sessionHandle_, PortalNames::session, QStringLiteral("Close")));
    sessionHandle_.clear();
}

// The state changes last: whoever receives stateChanged finds the shortcut released and the
// session handle already cleared.
void GlobalShortcutsTap::endSession(State state) {
    releaseShortcut();
    closeSession();
    setState(state);
}

// The advice is set again even when the state stays the same, because the trigger text may differ;
// stateChanged is emitted just for a real change.
void GlobalShortcutsTap::setState(State state, const QString& trigger) {
    switch (state) {
    case State::idle:
    case State::waiting:
        status().setAdvice(KeyboardAdvice::portalWaiting());
        break;
    case State::bound:
        status().setAdvice(KeyboardAdvice::portalBound(trigger));
        break;
    case State::refused:
        status().setAdvice(KeyboardAdvice::portalRefused());
        break;
    case State::closed:
        status().setAdvice(KeyboardAdvice::portalClosed());
        break;
    }
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

bool GlobalShortcutsTap::ours(const QDBusObjectPath& session) const {
    // The portal's signals name the session they belong to. Requiring the bound state also ignores
    // activations that arrive before the answer to BindShortcuts.
    return state_ == State::bound && session.path() == sessionHandle_;
}

void GlobalShortcutsTap::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                     const QVariantMap&) {
    if (!ours(session))
        return;
    if (id == dictateId)
        pressShortcut();
    else if (id == cancelId)
        cancel();
}

void GlobalShortcutsTap::onDeactivated(const QDBusObjectPath& session, const QString& id,
                                       qulonglong, const QVariantMap&) {
    if (ours(session) && id == dictateId)
        releaseShortcut();
}

void GlobalShortcutsTap::onSessionClosed(const QVariantMap&) {
    endSession(State::closed);
}

} // namespace Parlo
