/*
 * Finds the focused object by walking the AT-SPI tree from the desktop down through each
 * application, and copies its role, name, text and caret into a plain struct. focusedField() makes
 * a single pass, and waitForFocusedField() repeats that pass until the caller's predicate accepts
 * the result. References obtained from libatspi are released along the way, so only Qt and
 * standard values reach the caller.
 */
#include "AtspiFocusReader.h"

#include "BenchError.h"
#include "BenchWait.h"

#include <atspi/atspi.h>

namespace ParloBench {
namespace {

// Bounds the recursion in findFocused(). The application is depth 0, so objects down to depth 32
// are tested and deeper ones are not visited.
constexpr int maximumDepth = 32;

bool hasState(AtspiAccessible* object, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    const bool present = states != nullptr && atspi_state_set_contains(states, state);
    if (states != nullptr)
        g_object_unref(states);
    return present;
}

AccessibleField describe(AtspiAccessible* object, const QString& application) {
    AccessibleField field;
    field.application = application;
    field.role = takeAtspiString(atspi_accessible_get_role_name(object, nullptr));
    field.name = takeAtspiString(atspi_accessible_get_name(object, nullptr));
    field.editable = hasState(object, ATSPI_STATE_EDITABLE);
    // An object without a text interface keeps the defaults: empty text and a caret of -1.
    if (AtspiText* text = atspi_accessible_get_text_iface(object)) {
        field.text = takeAtspiString(atspi_text_get_text(text, 0, -1, nullptr));
        field.caret = atspi_text_get_caret_offset(text, nullptr);
        g_object_unref(text);
    }
    return field;
}

// Depth-first search that tests an object before its children, so the outermost focused object
// wins. The result carries its own reference, which the caller must release; it therefore outlives
// the unref of the child it was found through.
AtspiAccessible* findFocused(AtspiAccessible* object, int depth) {
    if (hasState(object, ATSPI_STATE_FOCUSED))
        return static_cast<AtspiAccessible*>(g_object_ref(object));
    if (depth >= maximumDepth)
        return nullptr;
    const int count = atspi_accessible_get_child_count(object, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
        if (child == nullptr)
            continue;
        AtspiAccessible* found = findFocused(child, depth + 1);
        g_object_unref(child);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

} // namespace

AtspiFocusReader::AtspiFocusReader() = default;
AtspiFocusReader::~AtspiFocusReader() = default;

std::optional<AccessibleField> AtspiFocusReader::focusedField(const QString& application) const {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (desktop == nullptr)
        return std::nullopt;
    std::optional<AccessibleField> result;
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && !result; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app == nullptr)
            continue;
        // Without this, repeated passes could be answered from states and children that libatspi
        // cached earlier.
        atspi_accessible_clear_cache(app);
        const QString name = takeAtspiString(atspi_accessible_get_name(app, nullptr));
        if (application.isEmpty() || name == application) {
            if (AtspiAccessible* focused = findFocused(app, 0)) {
                result = describe(focused, name);
                g_object_unref(focused);
            }
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return result;
}

AccessibleField
AtspiFocusReader::waitForFocusedField(const QString& application,
                                      const std::function<bool(const AccessibleField&)>& accept,
                                      int timeoutMs) const {
    // Lives outside the try block so that the handler can still describe what the last pass saw.
    std::optional<AccessibleField> field;
    try {
        waitUntil(
            [&] {
                field = focusedField(application);
                return field && accept(*field);
            },
            timeoutMs, QStringLiteral("a focused accessible field in \"%1\"").arg(application));
    } catch (const BenchError& error) {
        throw BenchError(QStringLiteral("%1 (last seen: %2)")
                             .arg(QString::fromUtf8(error.what()),
                                  field ? QStringLiteral("%1 \"%2\" text \"%3\"")
                                              .arg(field->role, field->name, field->text)
                                        : QStringLiteral("nothing focused")));
    }
    return *field;
}

} // namespace ParloBench
