#pragma once

#include <linux/input.h>
#include <optional>

namespace Parlo {

// One keyboard's event device and its uinput twin, as the evdev tap uses them. The real one
// is LibevdevDevice; tests play recorded sequences through a fake.
class EvdevDevice {
public:
    virtual ~EvdevDevice() = default;

    // The file descriptor to watch for readability.
    virtual int fd() const = 0;
    // The next pending event, none when nothing is pending (or the device went away).
    virtual std::optional<input_event> next() = 0;
    virtual bool anyKeyDown() const = 0;
    // Takes the device for this process alone; its events then reach the session only
    // through `forward`.
    virtual bool grab() = 0;
    virtual void ungrab() = 0;
    // Writes an event to the twin device.
    virtual void forward(const input_event& event) = 0;
    // The device was unplugged; it yields no more events.
    virtual bool gone() const = 0;
};

} // namespace Parlo
