/*
 * Turns libatspi strings into QString and initialises the library on first use.
 */
#include "AtspiLibrary.h"

#include "BenchError.h"

#include <atspi/atspi.h>

namespace ParloBench {

// A null pointer gives a null QString, and g_free() ignores it.
QString takeAtspiString(char* text) {
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

AtspiLibrary::AtspiLibrary() {
    static bool initialised = false;
    if (initialised)
        return;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
        qEnvironmentVariableIsEmpty("DISPLAY"))
        throw BenchError(QStringLiteral(
            "no session bus or display; call DesktopBench::applyToThisProcess() first"));
    if (atspi_init() < 0)
        throw BenchError(QStringLiteral("libatspi cannot reach the accessibility bus"));
    atspi_set_timeout(2000, 5000);
    // Set last, so after a failure the next constructor tries again.
    initialised = true;
}

} // namespace ParloBench
