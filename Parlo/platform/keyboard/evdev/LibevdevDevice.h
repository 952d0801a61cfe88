#pragma once

#include "EvdevDevice.h"

#include <QByteArray>
#include <memory>

struct libevdev;
struct libevdev_uinput;

namespace Parlo {

// A keyboard's event device read through libevdev, with a uinput twin that carries on the
// events the tap lets through.
class LibevdevDevice final : public EvdevDevice {
public:
    // Twins are named with this prefix, so the tap never takes its own devices.
    static constexpr const char* twinPrefix = "Parlo twin of ";

    // None when the device cannot be opened or no twin can be made (no access to uinput).
    static std::unique_ptr<LibevdevDevice> open(const QByteArray& path);
    ~LibevdevDevice() override;

    int fd() const override { return fd_; }
    std::optional<input_event> next() override;
    bool anyKeyDown() const override;
    bool grab() override;
    void ungrab() override;
    void forward(const input_event& event) override;
    bool gone() const override { return gone_; }

private:
    LibevdevDevice(int fd, libevdev* device, libevdev_uinput* twin);

    int fd_;
    libevdev* device_;
    libevdev_uinput* twin_;
    bool syncing_ = false;
    bool gone_ = false;
};

} // namespace Parlo
