#pragma once

#include <QString>

namespace Parlo {

// Starting Parlo at login through the desktop's XDG autostart folder:
// `$XDG_CONFIG_HOME/autostart/parlo.desktop` (or ~/.config/autostart/parlo.desktop). The
// entry counts as enabled while the file exists and is not marked Hidden=true.
class AutostartEntry {
public:
    // `executable` is what the entry starts.
    explicit AutostartEntry(QString executable);

    // Read from the environment at every call.
    static QString path();

    bool isEnabled() const;
    // Write or remove the entry. Throw ServiceError with the reason when that fails.
    void enable() const;
    void disable() const;

    // The entry's text: a desktop entry that runs `executable` with `atLoginArgument`.
    static QByteArray contents(const QString& executable);
    // Tells Parlo that the session started it, not the user.
    static QString atLoginArgument() { return QStringLiteral("--autostart"); }

private:
    QString executable_;
};

} // namespace Parlo
