#pragma once

#include <QObject>

namespace Parlo {

// One Parlo per user session. The first instance owns a well-known name on the session bus;
// a later launch asks it to show its Setup window, handing over its own activation token
// (XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID) so that the window may come to the front,
// and then quits. `parlo --ptt <command>` reaches PushToTalk through PushToTalkSender.
class SingleInstance : public QObject {
    Q_OBJECT
    // The same name as InstanceAddress::interface().
    Q_CLASSINFO("D-Bus Interface", "org.parlo.Parlo")

public:
    explicit SingleInstance(QObject* parent = nullptr);

    // True when this process is now the one instance. False when another instance owns the
    // name: it has been asked to show Setup. Without a session bus every process is alone.
    bool claim();

public slots:
    Q_SCRIPTABLE void ShowSetup(const QString& activationToken);
    Q_SCRIPTABLE void PushToTalk(const QString& command);

signals:
    // `activationToken` may be empty.
    void showSetupRequested(const QString& activationToken);
    // `command` comes from any process of the session: the receiver checks it.
    void pushToTalkRequested(const QString& command);

public:
    // This process's activation token, taken out of the environment so that no window of
    // this process uses it; empty without one. Bounded in size.
    static QString takeActivationToken();
};

} // namespace Parlo
