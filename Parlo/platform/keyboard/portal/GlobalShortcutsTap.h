#pragma once

#include "Parlo/platform/keyboard/SignalledShortcutTap.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

class QDBusServiceWatcher;

namespace Parlo {

// The keyboard tap over the desktop's GlobalShortcuts portal: one session, in which the
// stored combination is bound as the preferred trigger of the shortcut "dictate" (the desktop
// may ask the user, and may bind another key); `Activated` is the shortcut going down and
// `Deactivated` coming up. A second shortcut, "cancel", has no preferred trigger: a key the
// user assigns to it in the desktop's settings acts as Escape.
//
// A refused request and a session the desktop closes are final states shown in Setup; a new
// combination asks again in a new session. Main thread only.
class GlobalShortcutsTap final : public SignalledShortcutTap {
    Q_OBJECT

public:
    enum class State { idle, waiting, bound, refused, closed };

    GlobalShortcutsTap(const QDBusConnection& bus, std::shared_ptr<KeyboardTapStatus> status,
                       QObject* parent = nullptr);
    ~GlobalShortcutsTap() override;

    // False only without a session bus.
    bool start(Handler handler) override;

    State state() const { return state_; }

signals:
    void stateChanged(Parlo::GlobalShortcutsTap::State state);

private slots:
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);
    void onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                       const QVariantMap& options);
    void onSessionClosed(const QVariantMap& details);

private:
    void combinationChanged() override;
    void openSession();
    void bindShortcuts(unsigned generation);
    void closeSession();
    void endSession(State state);
    void setState(State state, const QString& trigger = {});
    bool ours(const QDBusObjectPath& session) const;

    QDBusConnection bus_;
    QDBusServiceWatcher* portalWatcher_ = nullptr;
    State state_ = State::idle;
    bool started_ = false;
    // The combination changed while a request was out: ask again when it is answered.
    bool stale_ = false;
    // Answers of requests made for an earlier session are ignored.
    unsigned generation_ = 0;
    QString sessionHandle_;
};

} // namespace Parlo
