#pragma once

#include "ApplicationKeyMonitor.h"
#include "ParloCore/shortcut/ShortcutRecorder.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Parlo {

// The recorder logic for the Setup window's shortcut control, fed with Parlo's own key
// events. `recorded` carries each new combination; the owner stores it.
class ShortcutRecording : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)

public:
    explicit ShortcutRecording(QObject* parent = nullptr);

    bool recording() const { return recorder_.recording(); }
    Q_INVOKABLE void toggle() { recorder_.toggle(); }
    Q_INVOKABLE void stop() { recorder_.stop(); }
    // The stored combination as the key caps show it ("Fn" reads "Right Ctrl").
    Q_INVOKABLE QString displayName(const QString& combo) const;

signals:
    void recordingChanged();
    void recorded(const QString& combo);

private:
    // Declared first: the recorder removes its hook when it goes.
    ApplicationKeyMonitor monitor_;
    ParloCore::ShortcutRecorder recorder_;
};

} // namespace Parlo
