#pragma once

#include "AutostartEntry.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Parlo {

// The "Start at login" switch: `enabled` follows the autostart entry. Turning it on or off
// writes or removes the entry; when that fails the value returns to the entry's real state
// without a message.
class StartAtLogin : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the Setup window")
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    explicit StartAtLogin(AutostartEntry entry, QObject* parent = nullptr);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Reads the entry again.
    Q_INVOKABLE void refresh();

signals:
    // Also emitted when a change failed, so that a switch showing the wish snaps back.
    void enabledChanged();

private:
    AutostartEntry entry_;
    bool enabled_;
};

} // namespace Parlo
