#pragma once

#include <QtGlobal>
#include <optional>

namespace Parlo {

// The application in front: the one whose window has the keyboard. Main thread only.
class FrontmostApplication {
public:
    virtual ~FrontmostApplication() = default;

    // Its process id, or none when no application is in front or the desktop does not say.
    virtual std::optional<qint32> processId() = 0;
};

} // namespace Parlo
