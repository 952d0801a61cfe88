/*
 * Walks the accessibility tree of a named application and flattens what it shows into a list of
 * controls, which the search and wait methods then query. Each poll takes a fresh snapshot:
 * forEachApplication clears the application's cache, collect descends through the objects, and
 * findIn picks a match. Nothing is kept between calls, so a returned control describes one moment
 * only. Objects obtained from libatspi are released here after use.
 */
#include "AtspiControls.h"

#include "BenchError.h"
#include "BenchWait.h"

#include <atspi/atspi.h>
#include <functional>
#include <optional>

namespace ParloBench {
namespace {

// Bounds the recursion should a tree be extremely deep or loop back on itself. An object at this
// depth is still recorded, but its children aren't visited.
constexpr int maximumDepth = 48;

struct States {
    bool showing = false;
    bool enabled = false;
    bool checked = false;
};

// Without a state set all flags stay false, so below window level such an object counts as not
// showing.
States statesOf(AtspiAccessible* object) {
    States result;
    if (AtspiStateSet* states = atspi_accessible_get_state_set(object)) {
        result.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        result.enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
        result.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
        g_object_unref(states);
    }
    return result;
}

// An object without a component interface gets a null rectangle.
QRect screenExtents(AtspiAccessible* object) {
    QRect extents;
    if (AtspiComponent* component = atspi_accessible_get_component_iface(object)) {
        if (AtspiRect* rect =
                atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            extents = QRect(rect->x, rect->y, rect->width, rect->height);
            g_free(rect);
        }
        g_object_unref(component);
    }
    return extents;
}

void collect(AtspiAccessible* object, int depth, QList<AccessibleControl>& controls) {
    const States states = statesOf(object);
    // Depth 0 is the application and depth 1 its direct children, normally windows; neither has to
    // be showing. Deeper down, a hidden object cuts off its whole subtree.
    if (depth > 1 && !states.showing)
        return;
    AccessibleControl control;
    control.role = takeAtspiString(atspi_accessible_get_role_name(object, nullptr));
    control.name = takeAtspiString(atspi_accessible_get_name(object, nullptr));
    control.description = takeAtspiString(atspi_accessible_get_description(object, nullptr));
    if (AtspiText* text = atspi_accessible_get_text_iface(object)) {
        // The range 0 to -1 asks for the whole text.
        control.text = takeAtspiString(atspi_text_get_text(text, 0, -1, nullptr));
        g_object_unref(text);
    }
    // The application itself is never listed. Containers with neither name nor text are left out
    // too, but their children are still visited.
    if (depth > 0 && (!control.name.isEmpty() || !control.text.isEmpty())) {
        control.extents = screenExtents(object);
        control.enabled = states.enabled;
        control.checked = states.checked;
        controls.append(control);
    }
    if (depth >= maximumDepth)
        return;
    const int count = atspi_accessible_get_child_count(object, nullptr);
    for (int i = 0; i < count; ++i) {
        // A child can vanish between the count and this call, so null is skipped.
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr)) {
            collect(child, depth + 1, controls);
            g_object_unref(child);
        }
    }
}

// Returns the first match in tree order. The name must match exactly, while an empty role accepts
// any.
std::optional<AccessibleControl> findIn(const QList<AccessibleControl>& controls,
                                        const QString& name, const QString& role) {
    for (const AccessibleControl& control : controls)
        if (control.name == name && (role.isEmpty() || control.role == role))
            return control;
    return std::nullopt;
}

// The visitor borrows the object for the duration of the call; it would need its own reference to
// keep it.
void forEachApplication(const std::function<void(AtspiAccessible*, const QString&)>& visit) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr)
        return;
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app == nullptr)
            continue;
        // libatspi caches what it has read, so without this a polling caller could keep seeing old
        // names and states.
        atspi_accessible_clear_cache(app);
        visit(app, takeAtspiString(atspi_accessible_get_name(app, nullptr)));
        g_object_unref(app);
    }
    g_object_unref(desktop);
}

} // namespace

QList<AccessibleControl> AtspiControls::showing(const QString& application) const {
    QList<AccessibleControl> controls;
    // Applications sharing the name are merged into one list. An absent application gives an empty
    // list, just like one that shows nothing.
    forEachApplication([&](AtspiAccessible* app, const QString& name) {
        if (name == application)
            collect(app, 0, controls);
    });
    return controls;
}

QStringList AtspiControls::applications() const {
    QStringList names;
    forEachApplication([&](AtspiAccessible*, const QString& name) { names.append(name); });
    return names;
}

AccessibleControl AtspiControls::waitFor(const QString& application, const QString& name,
                                         const QString& role, int timeoutMs) const {
    std::optional<AccessibleControl> found;
    // Lives outside the try block so that the error can list what the last poll saw.
    QList<AccessibleControl> seen;
    try {
        waitUntil(
            [&] {
                seen = showing(application);
                found = findIn(seen, name, role);
                return found.has_value();
            },
            timeoutMs, QStringLiteral("\"%1\" showing in %2").arg(name, application));
    } catch (const BenchError& error) {
        throw BenchError(
            QStringLiteral("%1; showing: %2").arg(QString::fromUtf8(error.what()), describe(seen)));
    }
    // Reached only once the condition held, so found has a value.
    return *found;
}

AccessibleControl AtspiControls::waitForSettled(const QString& application, const QString& name,
                                                const QString& role, int timeoutMs,
                                                int stillMs) const {
    AccessibleControl control = waitFor(application, name, role, timeoutMs);
    // Compares successive positions only. With y at 100, then 140, then 140, it returns after the
    // second pause, so at least 400 ms at the default setting. timeoutMs applies to each waitFor
    // separately, not to the whole wait.
    for (;;) {
        pause(stillMs);
        const AccessibleControl again = waitFor(application, name, role, timeoutMs);
        if (again.extents == control.extents)
            return again;
        control = again;
    }
}

void AtspiControls::waitUntilGone(const QString& application, const QString& name,
                                  int timeoutMs) const {
    // Any role counts, and an application that has left the bus counts as showing nothing.
    waitUntil([&] { return !findIn(showing(application), name, {}).has_value(); }, timeoutMs,
              QStringLiteral("\"%1\" to stop showing in %2").arg(name, application));
}

// Looks once, without waiting, and matches case-sensitive parts of a name or text, unlike the
// exact match in findIn.
bool AtspiControls::shows(const QString& application, const QString& fragment) const {
    for (const AccessibleControl& control : showing(application))
        if (control.name.contains(fragment) || control.text.contains(fragment))
            return true;
    return false;
}

QString AtspiControls::describe(const QList<AccessibleControl>& controls) {
    QStringList parts;
    // Gives entries such as: push button "Save" (disabled). The text stands in for an empty name.
    // All four values go into one arg() call, so a "%1" inside a name isn't replaced in turn.
    for (const AccessibleControl& control : controls)
        parts.append(QStringLiteral("%1 \"%2\"%3%4")
                         .arg(control.role, control.name.isEmpty() ? control.text : control.name,
                              control.enabled ? QString() : QStringLiteral(" (disabled)"),
                              control.checked ? QStringLiteral(" (checked)") : QString()));
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
}

} // namespace ParloBench
