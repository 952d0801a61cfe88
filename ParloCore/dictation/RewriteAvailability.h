#pragma once

#include <QString>

namespace ParloCore {

// Whether the on-device model can rewrite now; `reason` is user-facing and set when unavailable.
struct RewriteAvailability {
    bool available = true;
    QString reason;

    static RewriteAvailability yes() { return {}; }
    static RewriteAvailability unavailable(QString reason) { return {false, std::move(reason)}; }

    bool operator==(const RewriteAvailability&) const = default;
};

} // namespace ParloCore
