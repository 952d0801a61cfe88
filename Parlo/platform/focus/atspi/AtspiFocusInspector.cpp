// glib names a struct member `signals`, which Qt defines as a keyword: glib comes first.
#include <atspi/atspi.h>

#include "AtspiFocusInspector.h"

#include "AccessibleReader.h"
#include "ChromiumTreeActivation.h"
#include "GObjectRef.h"

#include <QCoreApplication>

namespace Parlo {

namespace {

constexpr std::size_t recentLimit = 8;
constexpr int searchBudget = 400;
constexpr qint64 searchIntervalMilliseconds = 500;
// A search runs before typing starts: it gives up on further windows after this long.
constexpr qint64 searchTimeLimitMilliseconds = 50;

} // namespace

AtspiFocusInspector::AtspiFocusInspector() {
    if (atspi_init() > 1)
        return;
    atspi_set_timeout(callTimeoutMilliseconds, callTimeoutMilliseconds * 4);
    listener_ = atspi_event_listener_new(&AtspiFocusInspector::onEvent, this, nullptr);
    atspi_event_listener_register(listener_, "object:state-changed:focused", nullptr);
    atspi_event_listener_register(listener_, "focus:", nullptr);
    // The field a Chromium page has focused comes with the focus event that follows.
    chromium_ = std::make_unique<ChromiumTreeActivation>();
    chromium_->activateNew();
}

AtspiFocusInspector::~AtspiFocusInspector() {
    // Deregistering comes first, so that events stop before the objects they would touch are
    // released. focused_ needs no release of its own, since it borrows its reference from recent_.
    if (listener_) {
        atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
        atspi_event_listener_deregister(listener_, "focus:", nullptr);
        g_object_unref(listener_);
    }
    for (auto* accessible : recent_)
        g_object_unref(accessible);
}

void AtspiFocusInspector::onEvent(AtspiEvent* event, void* self) {
    auto* inspector = static_cast<AtspiFocusInspector*>(self);
    if (event->source) {
        // detail1 is the state's new value, 0 when focus has left. A "focus:" event reports a gain
        // only, so its detail is not consulted.
        const bool lost =
            g_str_has_prefix(event->type, "object:state-changed:focused") && event->detail1 == 0;
        if (lost)
            inspector->focusLost(event->source);
        else
            inspector->focusGained(event->source);
    }
    // The callback owns the event and must free it, with or without a source.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// Moves the object to the front of recent_ and points focused_ at it. An earlier entry with the
// same id is dropped first, so an object is listed once: A, B, C becomes C, A, B when C gains
// focus.
void AtspiFocusInspector::focusGained(AtspiAccessible* accessible) {
    // Toolkits report a focus change both as a focus event and as a state change.
    if (focused_ && AccessibleReader::idOf(focused_) == AccessibleReader::idOf(accessible))
        return;
    for (auto it = recent_.begin(); it != recent_.end(); ++it) {
        if (AccessibleReader::idOf(*it) == AccessibleReader::idOf(accessible)) {
            g_object_unref(*it);
            recent_.erase(it);
            break;
        }
    }
    // Takes a reference of its own, because callers release theirs right afterwards.
    recent_.push_front(ATSPI_ACCESSIBLE(g_object_ref(accessible)));
    focused_ = recent_.front();
    // Trimming takes the oldest entry, at the back, so it cannot free the object focused_ now
    // points to.
    if (recent_.size() > recentLimit) {
        g_object_unref(recent_.back());
        recent_.pop_back();
    }
}

// Ignores a loss that arrives late: if B has gained focus before A reports losing it, B stays
// focused.
void AtspiFocusInspector::focusLost(AtspiAccessible* accessible) {
    if (focused_ && AccessibleReader::idOf(focused_) == AccessibleReader::idOf(accessible))
        focused_ = nullptr;
}

std::optional<FocusedElement> AtspiFocusInspector::focusedElement() {
    if (!focused_ && listener_)
        searchFocus();
    // Focus may have gone to an application that reports nothing: trust only what still says
    // it is focused.
    if (!focused_ || !AccessibleReader::isFocused(focused_)) {
        // A Chromium application whose arrival went unannounced reports its focus once asked.
        if (listener_)
            chromium_->activateNewNowAndThen();
        return std::nullopt;
    }
    auto element = AccessibleReader::describe(focused_);
    // Chromium leaves the field of a window that went inactive focused, and says nothing when
    // an application without accessibility takes the keyboard.
    if (element.toolkit == QLatin1String(ChromiumTreeActivation::toolkitName) &&
        !ChromiumTreeActivation::windowIsActive(focused_))
        return std::nullopt;
    return element;
}

// Neither checks that the object still has focus nor starts a search, unlike focusedElement().
std::optional<FocusedElement> AtspiFocusInspector::trackedFocus() {
    if (!focused_)
        return std::nullopt;
    // libatspi keeps an object's role once it has read it.
    FocusedElement element;
    element.id = AccessibleReader::idOf(focused_);
    element.role = AccessibleReader::roleOf(focused_);
    return element;
}

bool AtspiFocusInspector::exposesAccessibility(qint32 processId) {
    if (!listener_)
        return false;
    // Parlo's own windows are on the bus, though not in the list of the others.
    if (processId == QCoreApplication::applicationPid())
        return true;
    bool exposes = false;
    AccessibleReader::forEachApplication([&](AtspiAccessible* application) {
        const QString bus = AccessibleReader::idOf(application).busName;
        auto known = processOfBus_.constFind(bus);
        if (known == processOfBus_.cend()) {
            GError* error = nullptr;
            const auto pid = qint32(atspi_accessible_get_process_id(application, &error));
            if (error) {
                g_clear_error(&error);
                return true;
            }
            known = processOfBus_.insert(bus, pid);
        }
        exposes = known.value() == processId;
        return !exposes;
    });
    return exposes;
}

void AtspiFocusInspector::searchFocus() {
    // Focus that was set before Parlo started listening sends no event: look for it in the
    // active windows, a bounded number of objects at a time, and not at every question.
    const qint64 now = searchClock_.isValid() ? searchClock_.elapsed() : -1;
    if (searchClock_.isValid() && now < searchIntervalMilliseconds)
        return;
    searchClock_.start();
    chromium_->activateNewNowAndThen();
    int budget = searchBudget;
    QElapsedTimer spent;
    spent.start();
    AccessibleReader::forEachActiveWindow([&](AtspiAccessible*, AtspiAccessible* window) {
        if (AtspiAccessible* found = AccessibleReader::findFocused(window, budget)) {
            focusGained(found);
            g_object_unref(found);
            return false;
        }
        return budget > 0 && spent.elapsed() < searchTimeLimitMilliseconds;
    });
}

// Only objects still in recent_ can be found; an id pushed out by newer ones gives no caret even
// if its object exists.
std::optional<int> AtspiFocusInspector::caretOf(const AccessibleId& id) {
    for (auto* accessible : recent_)
        if (AccessibleReader::idOf(accessible) == id)
            return AccessibleReader::caretOf(accessible);
    return std::nullopt;
}

// Works from the same list as caretOf(), so a field can still be read after focus has moved on.
std::optional<QString> AtspiFocusInspector::textOf(const AccessibleId& id, int start, int end) {
    for (auto* accessible : recent_)
        if (AccessibleReader::idOf(accessible) == id)
            return AccessibleReader::textOf(accessible, start, end);
    return std::nullopt;
}

} // namespace Parlo
