#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <optional>

typedef struct _AtspiAccessible AtspiAccessible;

namespace Parlo {

// Chromium, and every Electron application with it, puts only its application and bare frames on
// the accessibility bus until an assistive technology asks one of its objects for its attributes;
// then it builds the tree of its pages for the rest of its life and reports the field that has
// focus. This asks each such application once: those on the bus now, and each one the registry
// announces later. It needs the bus to have been enabled before the application started.
class ChromiumTreeActivation {
public:
    static constexpr auto toolkitName = "Chromium";

    ChromiumTreeActivation();
    ~ChromiumTreeActivation();
    ChromiumTreeActivation(const ChromiumTreeActivation&) = delete;
    ChromiumTreeActivation& operator=(const ChromiumTreeActivation&) = delete;

    // Asks every Chromium application not asked before; returns how many were asked.
    int activateNew();
    // The same, at most twice a second: for when an announcement may have been missed.
    void activateNewNowAndThen();
    // Whether `accessible` belongs to an application built on Chromium.
    static bool isChromium(AtspiAccessible* accessible);
    // Whether one of the top-level windows of the application of `accessible` is active.
    // Chromium keeps an inactive window's field focused.
    static bool windowIsActive(AtspiAccessible* accessible);

private:
    // libatspi's own connection takes the registry's announcements for itself: they are read on
    // a connection of this object's.
    std::optional<QDBusConnection> bus_;
    // The bus names of the applications whose toolkit was read, as of the last look.
    QSet<QString> seen_;
    // Applications join the bus in bursts: one look after each.
    QTimer announced_;
    QElapsedTimer lastLook_;
};

} // namespace Parlo
