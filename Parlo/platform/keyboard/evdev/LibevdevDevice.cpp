/*
 * Reads events from one input device and writes chosen ones to a uinput copy of it. open()
 * acquires the descriptor, the libevdev handle and the twin in that order, undoes what it took on
 * a failure, and hands all three to the object, which owns them until its destructor. While grab()
 * is in force other readers get nothing from the real device, so what they should see has to go
 * through forward().
 */
#include "LibevdevDevice.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <string>
#include <unistd.h>

namespace Parlo {

std::unique_ptr<LibevdevDevice> LibevdevDevice::open(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    libevdev* device = nullptr;
    if (libevdev_new_from_fd(fd, &device) != 0) {
        ::close(fd);
        return nullptr;
    }
    const std::string name = libevdev_get_name(device);
    if (name.starts_with(twinPrefix)) {
        libevdev_free(device);
        ::close(fd);
        return nullptr;
    }
    // The twin copies the handle's current name, so the prefix is set just for its creation and
    // the real name is put back afterwards, whether or not creation worked.
    libevdev_set_name(device, (twinPrefix + name).c_str());
    libevdev_uinput* twin = nullptr;
    const int created =
        libevdev_uinput_create_from_device(device, LIBEVDEV_UINPUT_OPEN_MANAGED, &twin);
    libevdev_set_name(device, name.c_str());
    if (created != 0) {
        libevdev_free(device);
        ::close(fd);
        return nullptr;
    }
    // Events are stamped on the monotonic clock, which no change of the wall clock moves.
    libevdev_set_clock_id(device, CLOCK_MONOTONIC);
    return std::unique_ptr<LibevdevDevice>(new LibevdevDevice(fd, device, twin));
}

LibevdevDevice::LibevdevDevice(int fd, libevdev* device, libevdev_uinput* twin)
    : fd_(fd)
    , device_(device)
    , twin_(twin) {}

LibevdevDevice::~LibevdevDevice() {
    libevdev_uinput_destroy(twin_);
    libevdev_free(device_);
    ::close(fd_);
}

// After dropped events, reads stay in sync mode until -EAGAIN says the catch-up events are used
// up; the same call then tries a normal read. An empty result means nothing to read or an error,
// and gone() tells a removed device apart.
std::optional<input_event> LibevdevDevice::next() {
    input_event event{};
    int status = libevdev_next_event(
        device_, syncing_ ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL, &event);
    if (syncing_ && status == -EAGAIN) {
        syncing_ = false;
        status = libevdev_next_event(device_, LIBEVDEV_READ_FLAG_NORMAL, &event);
    }
    if (status == LIBEVDEV_READ_STATUS_SYNC) {
        // The kernel dropped events: the device's current state follows as events.
        syncing_ = true;
        return event;
    }
    if (status == -ENODEV)
        gone_ = true;
    if (status != LIBEVDEV_READ_STATUS_SUCCESS)
        return std::nullopt;
    return event;
}

bool LibevdevDevice::anyKeyDown() const {
    // Asks libevdev's own state, which moves as next() reads events.
    for (unsigned code = 0; code <= KEY_MAX; ++code)
        if (libevdev_has_event_code(device_, EV_KEY, code) &&
            libevdev_get_event_value(device_, EV_KEY, code))
            return true;
    return false;
}

bool LibevdevDevice::grab() {
    return libevdev_grab(device_, LIBEVDEV_GRAB) == 0;
}

void LibevdevDevice::ungrab() {
    libevdev_grab(device_, LIBEVDEV_UNGRAB);
}

void LibevdevDevice::forward(const input_event& event) {
    libevdev_uinput_write_event(twin_, event.type, event.code, event.value);
}

} // namespace Parlo
