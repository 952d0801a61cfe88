// glib names a struct member `signals`, which Qt defines as a keyword: glib comes first.
#include <atspi/atspi.h>

#include "AccessibleReader.h"

namespace Parlo {

namespace {

// Owns a GObject reference; null stays null.
template <typename T> struct Owned {
    T* object;
    ~Owned() {
        if (object)
            g_object_unref(object);
    }
};

// Reduces an error to yes or no and resets the variable to null, so that it can be passed to the
// next call.
bool failed(GError*& error) {
    if (!error)
        return false;
    g_clear_error(&error);
    return true;
}

} // namespace

AccessibleId AccessibleReader::idOf(AtspiAccessible* accessible) {
    // An object without an application gets an empty bus name.
    const auto* object = ATSPI_OBJECT(accessible);
    return {QString::fromUtf8(object->app ? object->app->bus_name : nullptr),
            QString::fromUtf8(object->path)};
}

bool AccessibleReader::isFocused(AtspiAccessible* accessible) {
    Owned<AtspiStateSet> states{atspi_accessible_get_state_set(accessible)};
    return states.object && atspi_state_set_contains(states.object, ATSPI_STATE_FOCUSED);
}

// The parts are read by separate calls, so one that fails leaves just its own field at the
// default: an empty role, not editable, or no caret.
FocusedElement AccessibleReader::describe(AtspiAccessible* accessible) {
    FocusedElement element;
    element.id = idOf(accessible);
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    if (!failed(error)) {
        // The name is allocated for the caller, hence the copy before it is freed.
        gchar* name = atspi_role_get_name(role);
        element.role = QString::fromUtf8(name);
        g_free(name);
    }
    Owned<AtspiStateSet> states{atspi_accessible_get_state_set(accessible)};
    element.editable =
        states.object && atspi_state_set_contains(states.object, ATSPI_STATE_EDITABLE);
    element.caret = caretOf(accessible);
    return element;
}

std::optional<int> AccessibleReader::caretOf(AtspiAccessible* accessible) {
    // Null for an object that has no text interface, which therefore has no caret.
    Owned<AtspiText> text{atspi_accessible_get_text_iface(accessible)};
    if (!text.object)
        return std::nullopt;
    GError* error = nullptr;
    const int selections = atspi_text_get_n_selections(text.object, &error);
    // Only the first selection counts: with 3 to 8 selected the answer is 8, even if the caret
    // sits at 3. When the selection cannot be read, the caret offset below is used instead.
    if (!failed(error) && selections > 0) {
        AtspiRange* range = atspi_text_get_selection(text.object, 0, &error);
        if (!failed(error) && range) {
            const int end = range->end_offset;
            g_free(range);
            return end;
        }
    }
    const int caret = atspi_text_get_caret_offset(text.object, &error);
    // A negative offset stands for no caret, while 0 is a valid one at the start of the text.
    if (failed(error) || caret < 0)
        return std::nullopt;
    return caret;
}

} // namespace Parlo
