#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QVariantMap>
#include <utility>
#include <vector>

namespace ParloTesting {

// The desktop portal of fake_portal.py (python-dbusmock) on the session bus of the test,
// which must be a private one: the fake takes the portal's well-known name. Started by the
// constructor, stopped by the destructor.
class FakePortal {
public:
    // `parameters` are the template's ("global_shortcuts_version", "remote_desktop_version");
    // `portalTemplate` the python-dbusmock template that plays the portal.
    explicit FakePortal(const QVariantMap& parameters = {},
                        const QString& portalTemplate = QStringLiteral(FAKE_PORTAL_TEMPLATE));
    ~FakePortal();

    bool running() const { return running_; }

    // The portal's response code to the next BindShortcuts (0 granted, 1 cancelled).
    void setBindResponse(uint response);
    void press(const QString& id);
    void release(const QString& id);
    void closeSession();
    QString lastPreferredTrigger();
    // The RemoteDesktop template's keysyms since the last call: (keysym, 1 pressed / 0 released).
    std::vector<std::pair<int, uint>> takeKeysyms();
    // Calls a control method of the template.
    QDBusMessage control(const QString& method, const QVariantList& arguments = {});

private:
    QProcess process_;
    bool running_ = false;
};

} // namespace ParloTesting
