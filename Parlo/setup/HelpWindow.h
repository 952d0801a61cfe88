#pragma once

#include "Parlo/platform/permissions/Permission.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQuickView;

namespace Parlo {

class SetupPermissions;

// Parlo's own help about a permission, for desktops without a settings program: how to make
// the microphone available through the sound server, and what the accessibility switch does,
// with a button that turns the accessibility bus on. One window, made on the first `show` and
// kept; it shows one topic at a time. Main thread only.
class HelpWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the help window")
    // "microphone" or "accessibility".
    Q_PROPERTY(QString topic READ topic NOTIFY changed)
    // The desktop's name from XDG_CURRENT_DESKTOP ("GNOME", "KDE", …), or "your desktop".
    Q_PROPERTY(QString desktopName READ desktopName CONSTANT)
    Q_PROPERTY(bool microphoneReady READ microphoneReady NOTIFY changed)
    Q_PROPERTY(bool accessibilityOn READ accessibilityOn NOTIFY changed)

public:
    // `permissions` must outlive the window.
    explicit HelpWindow(SetupPermissions& permissions, QObject* parent = nullptr);
    ~HelpWindow() override;

    void show(Permission topic);

    QString topic() const;
    static QString desktopName();
    bool microphoneReady() const { return microphoneReady_; }
    bool accessibilityOn() const { return accessibilityOn_; }

    // Turns the desktop's accessibility bus on (never the screen reader) and reads it again.
    Q_INVOKABLE void turnOnAccessibility();
    Q_INVOKABLE void refresh();

    QQuickView* window() const { return view_.get(); }

signals:
    void changed();

private:
    SetupPermissions& permissions_;
    Permission topic_ = Permission::microphone;
    bool microphoneReady_ = false;
    bool accessibilityOn_ = false;
    std::unique_ptr<QQuickView> view_;
};

} // namespace Parlo
