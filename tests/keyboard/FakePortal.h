#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QVariantMap>

namespace ParloTesting {

// The desktop portal of fake_portal.py (python-dbusmock) on the session bus of the test,
// which must be a private one: the fake takes the portal's well-known name. Started by the
// constructor, stopped by the destructor.
class FakePortal {
public:
    // `parameters` are the template's ("global_shortcuts_version", "remote_desktop_version").
    explicit FakePortal(const QVariantMap& parameters = {});
    ~FakePortal();

    bool running() const { return running_; }

    // The portal's response code to the next BindShortcuts (0 granted, 1 cancelled).
    void setBindResponse(uint response);
    void press(const QString& id);
    void release(const QString& id);
    void closeSession();
    QString lastPreferredTrigger();

private:
    QDBusMessage control(const QString& method, const QVariantList& arguments = {});

    QProcess process_;
    bool running_ = false;
};

} // namespace ParloTesting
