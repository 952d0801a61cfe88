/*
 * Opens its own Wayland connection and sends virtual keyboard requests over it. `connect` makes
 * two round trips: the first lets `onGlobal` bind the seat and the manager, the second brings out
 * a refusal of the new keyboard. After that `setKeymap`, `setModifiers` and `key` only queue
 * requests, `flush` writes them to the socket and `roundTrip` waits until the compositor has
 * handled them. The protocol wants a keymap before the first key.
 */
#include "VirtualKeyboard.h"

#include "Parlo/platform/wayland/WaylandRoundTrip.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <virtual-keyboard-unstable-v1-client-protocol.h>
#include <wayland-client.h>

namespace Parlo {

namespace {

// Removals change nothing here, but libwayland needs a handler for every event of the listener.
void onGlobalRemove(void*, wl_registry*, uint32_t) {}

// A sealed memory file holding `bytes`; -1 when none could be made.
int memoryFile(const QByteArray& bytes) {
    // Without `MFD_ALLOW_SEALING` the seals added below would be refused.
    const int fd = memfd_create("parlo-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    qsizetype written = 0;
    while (written < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from where the last one
        // stopped.
        const auto n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += n;
    }
    // Added only after the last write, since the write seal blocks further ones. The compositor
    // can then map the file knowing that its size and contents stay as they are.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

} // namespace

void VirtualKeyboard::onGlobal(void* data, wl_registry* registry, uint32_t name,
                               const char* interface, uint32_t) {
    auto* self = static_cast<VirtualKeyboard*>(data);
    // The first seat announced is taken and later ones are ignored. Both globals are bound at
    // version 1, which any compositor offering them supports.
    if (!self->seat_ && std::strcmp(interface, wl_seat_interface.name) == 0)
        self->seat_ =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!self->manager_ &&
             std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

std::unique_ptr<VirtualKeyboard> VirtualKeyboard::connect(std::chrono::milliseconds timeout) {
    // Owned from the start, so each early return below runs the destructor, which releases just
    // the parts that exist by then.
    std::unique_ptr<VirtualKeyboard> keyboard(new VirtualKeyboard);
    keyboard->display_ = wl_display_connect(nullptr);
    if (!keyboard->display_)
        return nullptr;
    // Static because libwayland keeps the pointer to the listener rather than a copy.
    static const wl_registry_listener listener{onGlobal, onGlobalRemove};
    keyboard->registry_ = wl_display_get_registry(keyboard->display_);
    wl_registry_add_listener(keyboard->registry_, &listener, keyboard.get());
    {
        WaylandRoundTrip trip(keyboard->display_);
        // The compositor announces its globals before it answers the round trip, so a seat or
        // manager still null here is one it does not offer.
        if (!trip.wait(timeout) || !keyboard->seat_ || !keyboard->manager_)
            return nullptr;
    }
    keyboard->keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        keyboard->manager_, keyboard->seat_);
    // A compositor that refuses the keyboard says so at once.
    WaylandRoundTrip trip(keyboard->display_);
    if (!trip.wait(timeout))
        return nullptr;
    return keyboard;
}

VirtualKeyboard::~VirtualKeyboard() {
    if (keyboard_)
        zwp_virtual_keyboard_v1_destroy(keyboard_);
    if (manager_)
        zwp_virtual_keyboard_manager_v1_destroy(manager_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_) {
        // Disconnecting does not send what is still queued, so the destroy requests above are
        // flushed first.
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

bool VirtualKeyboard::setKeymap(const QByteArray& text) {
    const int fd = memoryFile(text);
    if (fd < 0)
        return false;
    // The request carries a duplicate of the descriptor.
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   uint32_t(text.size()));
    ::close(fd);
    // True means that the request was queued, not that the compositor accepted the keymap; an
    // error would show up in a later `flush` or `roundTrip`.
    return true;
}

void VirtualKeyboard::setModifiers(uint32_t depressed, uint32_t latched, uint32_t locked,
                                   uint32_t group) {
    zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed, latched, locked, group);
}

void VirtualKeyboard::key(uint32_t time, uint32_t key, bool down) {
    zwp_virtual_keyboard_v1_key(keyboard_, time, key,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
}

bool VirtualKeyboard::flush() {
    if (wl_display_get_error(display_) != 0)
        return false;
    // EAGAIN means the socket is full for now. The unsent requests stay queued for the next flush,
    // so this is no failure.
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

// Pumps without blocking and sleeps for `pace` in between, so the thread can do other work while
// it waits.
QCoro::Task<bool> VirtualKeyboard::roundTrip(ParloCore::Clock& clock,
                                             std::chrono::milliseconds timeout,
                                             std::chrono::milliseconds pace) {
    WaylandRoundTrip trip(display_);
    const auto deadline = clock.monotonic() + timeout;
    while (!trip.done()) {
        if (!trip.pump(std::chrono::milliseconds(0)) || wl_display_get_error(display_) != 0)
            co_return false;
        // Checked before the deadline, so an answer that this very pump brought in still counts.
        if (trip.done())
            break;
        if (clock.monotonic() >= deadline)
            co_return false;
        co_await clock.sleep(pace);
    }
    co_return true;
}

} // namespace Parlo
