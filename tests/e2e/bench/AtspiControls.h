#pragma once

#include "AtspiLibrary.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace ParloBench {

// A control or label an application shows, as AT-SPI describes it. `extents` are in screen
// coordinates.
struct AccessibleControl {
    QString role; // AT-SPI role name: "push button", "label", "text", …
    QString name;
    QString description;
    QString text; // of objects with a text interface
    QRect extents;
    bool enabled = false;
    bool checked = false;
    QPoint centre() const { return extents.center(); }
};

// Reads what an application shows over AT-SPI: the objects in the showing state of its windows.
// Call DesktopBench::applyToThisProcess() first. Blocking libatspi calls: never query an
// application whose accessibility answers come from this same thread.
class AtspiControls {
public:
    AtspiControls() = default;

    // Every showing object of `application` (AT-SPI application name) with a name or a text.
    QList<AccessibleControl> showing(const QString& application) const;
    // Waits (event loop running) until `application` shows an object named `name` (and with
    // `role`, when given) and returns it; throws BenchError naming what was showing instead.
    AccessibleControl waitFor(const QString& application, const QString& name,
                              const QString& role = {}, int timeoutMs = 5000) const;
    // Like waitFor, and then until the object's place on screen has stayed the same for
    // `stillMs` (a window that is still growing or moving would take a click elsewhere).
    AccessibleControl waitForSettled(const QString& application, const QString& name,
                                     const QString& role = {}, int timeoutMs = 5000,
                                     int stillMs = 200) const;
    // Waits until `application` shows nothing named `name`; throws BenchError.
    void waitUntilGone(const QString& application, const QString& name, int timeoutMs = 5000) const;
    // Whether any showing object's name or text contains `fragment`.
    bool shows(const QString& application, const QString& fragment) const;

    // The names of the applications on the accessibility bus.
    QStringList applications() const;

    static QString describe(const QList<AccessibleControl>& controls);

private:
    AtspiLibrary library_;
};

} // namespace ParloBench
