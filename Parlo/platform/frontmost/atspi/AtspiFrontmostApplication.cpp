// glib names a struct member `signals`, which Qt defines as a keyword: glib comes first.
#include <atspi/atspi.h>

#include "AtspiFrontmostApplication.h"

#include "Parlo/platform/focus/atspi/AccessibleReader.h"

#include <QHashFunctions>

namespace Parlo {

namespace {

// X window ids fit in 32 bits, so bit 63 is free to mark ids made here.
constexpr quint64 notAnXWindow = quint64(1) << 63;

// A failed call gives empty text, because a null name converts to an empty string. The text is cut
// to 256 UTF-16 units to bound what an application can pass on.
QString nameOf(AtspiAccessible* accessible) {
    GError* error = nullptr;
    char* name = atspi_accessible_get_name(accessible, &error);
    g_clear_error(&error);
    const QString text = QString::fromUtf8(name).left(256);
    g_free(name);
    return text;
}

} // namespace

AtspiFrontmostApplication::AtspiFrontmostApplication(std::unique_ptr<FrontmostApplication> fallback)
    : fallback_(std::move(fallback)) {
    atspi_init();
}

std::optional<qint32> AtspiFrontmostApplication::processId() {
    if (const auto window = activeWindow())
        return window->processId;
    return fallback_->processId();
}

std::optional<quint64> AtspiFrontmostApplication::windowId() {
    if (const auto window = activeWindow())
        return window->id;
    return fallback_->windowId();
}

QStringList AtspiFrontmostApplication::windowClass() {
    // An active window without a name gives an empty list; the fallback is asked only when no
    // active window was found.
    if (const auto window = activeWindow())
        return window->applicationName.isEmpty() ? QStringList()
                                                 : QStringList{window->applicationName};
    return fallback_->windowClass();
}

std::optional<AtspiFrontmostApplication::ActiveWindow> AtspiFrontmostApplication::activeWindow() {
    std::optional<ActiveWindow> found;
    AccessibleReader::forEachActiveWindow([&](AtspiAccessible* application,
                                              AtspiAccessible* window) {
        GError* error = nullptr;
        const auto pid = qint32(atspi_accessible_get_process_id(application, &error));
        if (error) {
            g_clear_error(&error);
            return true;
        }
        const AccessibleId id = AccessibleReader::idOf(window);
        // The newline keeps bus name and path apart in the hashed text. With the seed fixed at 0,
        // the same pair gives the same id on each call. The OR overwrites the hash's own top bit,
        // leaving 63 bits of it.
        found = ActiveWindow{pid, notAnXWindow | quint64(qHash(id.busName + u'\n' + id.path, 0)),
                             nameOf(application).toLower()};
        return false;
    });
    return found;
}

} // namespace Parlo
