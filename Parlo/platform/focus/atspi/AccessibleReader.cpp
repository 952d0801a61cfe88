// glib names a struct member `signals`, which Qt defines as a keyword: glib comes first.
#include <atspi/atspi.h>

#include "AccessibleReader.h"
#include "GObjectRef.h"

#include <QCoreApplication>
#include <QSet>

namespace Parlo {

namespace {

// Takes the pointer by reference because g_clear_error frees the error and resets it to null. glib
// expects a null error going into each call, and caretOf passes the same variable to up to three
// calls.
bool failed(GError*& error) {
    if (!error)
        return false;
    g_clear_error(&error);
    return true;
}

} // namespace

bool AccessibleReader::isThisProcess(AtspiAccessible* application) {
    // The bus daemon answers, not the application: asking this process's own objects would wait
    // for the main thread that asks.
    static QSet<QString> others;
    static QString own;
    // Names already settled are answered from the two statics, without another question to the bus
    // daemon. The statics have no lock, so calls must stay on one thread.
    const QString bus = idOf(application).busName;
    if (bus == own)
        return true;
    if (others.contains(bus))
        return false;
    GError* error = nullptr;
    const auto pid = atspi_accessible_get_process_id(application, &error);
    // A failed read is not remembered: the application counts as another process for now and is
    // asked about again next time.
    if (failed(error))
        return false;
    if (qint64(pid) == QCoreApplication::applicationPid()) {
        own = bus;
        return true;
    }
    others.insert(bus);
    return false;
}

void AccessibleReader::forEachApplication(const std::function<bool(AtspiAccessible*)>& visit) {
    GObjectRef<AtspiAccessible> desktop{atspi_get_desktop(0)};
    if (!desktop.object)
        return;
    // The count is read once, so an index may come back empty when an application leaves midway;
    // the check in the loop skips it. A count of zero or less makes no passes.
    const int applications = atspi_accessible_get_child_count(desktop.object, nullptr);
    for (int a = 0; a < applications; ++a) {
        GObjectRef<AtspiAccessible> application{
            atspi_accessible_get_child_at_index(desktop.object, a, nullptr)};
        if (application.object && !isThisProcess(application.object) && !visit(application.object))
            return;
    }
}

void AccessibleReader::forEachActiveWindow(
    const std::function<bool(AtspiAccessible*, AtspiAccessible*)>& visit) {
    forEachApplication([&visit](AtspiAccessible* application) {
        // This process answers its own accessibility calls on the thread that would be waiting
        // here: each would last the whole call timeout. Its windows are never the user's target.
        if (isThisProcess(application))
            return true;
        const int windows = atspi_accessible_get_child_count(application, nullptr);
        for (int w = 0; w < windows; ++w) {
            GObjectRef<AtspiAccessible> window{
                atspi_accessible_get_child_at_index(application, w, nullptr)};
            if (window.object && hasState(window.object, ATSPI_STATE_ACTIVE) &&
                !visit(application, window.object))
                return false;
        }
        // True moves on to the next application, while the false above also ends
        // forEachApplication, so one refusal by the visitor stops both loops.
        return true;
    });
}

AccessibleId AccessibleReader::idOf(AtspiAccessible* accessible) {
    // Both parts are read from fields of the local object, without a call to the application. A
    // null pointer becomes a null QString.
    const auto* object = ATSPI_OBJECT(accessible);
    return {QString::fromUtf8(object->app ? object->app->bus_name : nullptr),
            QString::fromUtf8(object->path)};
}

bool AccessibleReader::isFocused(AtspiAccessible* accessible) {
    return hasState(accessible, ATSPI_STATE_FOCUSED);
}

bool AccessibleReader::hasState(AtspiAccessible* accessible, int state) {
    GObjectRef<AtspiStateSet> states{atspi_accessible_get_state_set(accessible)};
    return states.object && atspi_state_set_contains(states.object, AtspiStateType(state));
}

// Searches depth first, parent before children, so a focused container is returned before anything
// inside it. The budget is shared by the whole recursion: with 3 left and a root that has five
// childless children, the root takes one, two children are checked, and the loop stops at 0.
AtspiAccessible* AccessibleReader::findFocused(AtspiAccessible* root, int& budget) {
    if (budget-- <= 0)
        return nullptr;
    // The extra reference belongs to the caller and lets the result outlive `child`, which holds
    // the object one level up only for its loop pass.
    if (isFocused(root))
        return ATSPI_ACCESSIBLE(g_object_ref(root));
    const int children = atspi_accessible_get_child_count(root, nullptr);
    for (int i = 0; i < children && budget > 0; ++i) {
        GObjectRef<AtspiAccessible> child{atspi_accessible_get_child_at_index(root, i, nullptr)};
        if (!child.object)
            continue;
        if (AtspiAccessible* found = findFocused(child.object, budget))
            return found;
    }
    return nullptr;
}

FocusedElement AccessibleReader::describe(AtspiAccessible* accessible) {
    FocusedElement element;
    element.id = idOf(accessible);
    element.role = roleOf(accessible);
    element.toolkit = toolkitOf(accessible);
    GObjectRef<AtspiStateSet> states{atspi_accessible_get_state_set(accessible)};
    element.editable =
        states.object && atspi_state_set_contains(states.object, ATSPI_STATE_EDITABLE);
    element.multiLine =
        states.object && atspi_state_set_contains(states.object, ATSPI_STATE_MULTI_LINE);
    element.caret = caretOf(accessible);
    // Without a caret the selection is not asked for, which spares the further calls hasSelection
    // makes.
    element.hasSelection = element.caret && hasSelection(accessible);
    return element;
}

QString AccessibleReader::roleOf(AtspiAccessible* accessible) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(accessible, &error);
    // Checked before the name lookup, which would otherwise turn whatever role a failed call
    // returned into a name.
    if (failed(error))
        return {};
    gchar* name = atspi_role_get_name(role);
    QString text = QString::fromUtf8(name);
    g_free(name);
    return text;
}

QString AccessibleReader::toolkitOf(AtspiAccessible* accessible) {
    GError* error = nullptr;
    gchar* name = atspi_accessible_get_toolkit_name(accessible, &error);
    if (failed(error))
        return {};
    QString toolkit = QString::fromUtf8(name);
    g_free(name);
    return toolkit;
}

std::optional<int> AccessibleReader::caretOf(AtspiAccessible* accessible) {
    GObjectRef<AtspiText> text{atspi_accessible_get_text_iface(accessible)};
    if (!text.object)
        return std::nullopt;
    GError* error = nullptr;
    const int selections = atspi_text_get_n_selections(text.object, &error);
    // A failure here does not end the read: the caret offset is tried next. With offsets 2 to 5
    // selected the result is 5, whichever end the caret is at.
    if (!failed(error) && selections > 0) {
        AtspiRange* range = atspi_text_get_selection(text.object, 0, &error);
        if (!failed(error) && range) {
            const int end = range->end_offset;
            g_free(range);
            return end;
        }
    }
    const int caret = atspi_text_get_caret_offset(text.object, &error);
    // A negative offset counts as no caret, unlike 0, which is a caret before the first character.
    if (failed(error) || caret < 0)
        return std::nullopt;
    return caret;
}

bool AccessibleReader::hasSelection(AtspiAccessible* accessible) {
    GObjectRef<AtspiText> text{atspi_accessible_get_text_iface(accessible)};
    if (!text.object)
        return false;
    GError* error = nullptr;
    const int selections = atspi_text_get_n_selections(text.object, &error);
    if (failed(error) || selections <= 0)
        return false;
    AtspiRange* range = atspi_text_get_selection(text.object, 0, &error);
    if (failed(error) || !range)
        return false;
    // An empty range, such as 4 to 4, is no selection: typing there would replace nothing.
    const bool selected = range->start_offset != range->end_offset;
    g_free(range);
    return selected;
}

std::optional<QString> AccessibleReader::textOf(AtspiAccessible* accessible, int start, int end) {
    GObjectRef<AtspiText> text{atspi_accessible_get_text_iface(accessible)};
    if (!text.object)
        return std::nullopt;
    GError* error = nullptr;
    gchar* found = atspi_text_get_text(text.object, start, end, &error);
    // Empty text is still a result; only an error or a null pointer gives no value.
    if (failed(error) || !found)
        return std::nullopt;
    QString result = QString::fromUtf8(found);
    g_free(found);
    return result;
}

} // namespace Parlo
