#pragma once

#include "AtspiLibrary.h"

#include <QString>
#include <functional>
#include <optional>

namespace ParloBench {

// The focused accessible object as AT-SPI describes it. `caret` counts characters (code points).
struct AccessibleField {
    QString application;
    QString role; // AT-SPI role name: "text", "password text", "paragraph", …
    QString name;
    QString text;
    int caret = -1;
    bool editable = false;
};

// Reads the focused field over AT-SPI (libatspi) from this process, the way an assistive
// technology sees it. libatspi finds the bench's accessibility bus through the session bus and
// the display, so call DesktopBench::applyToThisProcess() first.
// Trap: libatspi calls block; never query an application whose accessibility answers come from
// this same thread.
class AtspiFocusReader {
public:
    // Throws BenchError when libatspi cannot reach the accessibility bus.
    AtspiFocusReader();
    ~AtspiFocusReader();
    AtspiFocusReader(const AtspiFocusReader&) = delete;
    AtspiFocusReader& operator=(const AtspiFocusReader&) = delete;

    // The focused object of any application (or only of `application` when given), if any.
    std::optional<AccessibleField> focusedField(const QString& application = {}) const;
    // Waits (event loop running) until a focused object exists and `accept` likes it.
    AccessibleField waitForFocusedField(const QString& application,
                                        const std::function<bool(const AccessibleField&)>& accept,
                                        int timeoutMs = 5000) const;

private:
    AtspiLibrary library_;
};

} // namespace ParloBench
