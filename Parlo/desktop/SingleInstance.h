#pragma once

#include <QObject>

namespace Parlo {

// One Parlo per user session. The first instance owns a well-known name on the session bus;
// a later launch asks it to show its Setup window, handing over its own activation token
// (XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID) so that the window may come to the front,
// and then quits.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.parlo.Parlo")

public:
    explicit SingleInstance(QObject* parent = nullptr);

    // True when this process is now the one instance. False when another instance owns the
    // name: it has been asked to show Setup. Without a session bus every process is alone.
    bool claim();

public slots:
    Q_SCRIPTABLE void ShowSetup(const QString& activationToken);

signals:
    // `activationToken` may be empty.
    void showSetupRequested(const QString& activationToken);

public:
    // This process's activation token, taken out of the environment so that no window of
    // this process uses it; empty without one. Bounded in size.
    static QString takeActivationToken();
};

} // namespace Parlo
