#pragma once

#include <QDBusVariant>
#include <QObject>
#include <optional>

namespace Parlo {

// The desktop's light or dark preference from the settings portal
// (org.freedesktop.portal.Settings, `org.freedesktop.appearance` `color-scheme`): read once at
// start without blocking, then followed through the portal's SettingChanged signal. Without a
// portal, or while it has not answered, there is no preference. Main thread only.
class ColorSchemePortal : public QObject {
    Q_OBJECT

public:
    enum class Scheme { noPreference = 0, dark = 1, light = 2 };

    explicit ColorSchemePortal(QObject* parent = nullptr);

    std::optional<Scheme> scheme() const { return scheme_; }

    // The portal's value (0, 1 or 2); any other value means no preference.
    static Scheme fromValue(uint value);

signals:
    void schemeChanged();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void assign(const QVariant& value);

    std::optional<Scheme> scheme_;
};

} // namespace Parlo
