/*
 * Runs a small Wayland server on its own thread and logs the requests clients make of its virtual
 * keyboards. A client binds the manager and creates a keyboard; each keymap, key and modifiers
 * request then becomes a `Request` with a keyboard number and a time. The callbacks append to a
 * list under a mutex, from which the test thread takes copies.
 */
#include "FakeKeyboardCompositor.h"

#include <sys/mman.h>
#include <unistd.h>
#include <virtual-keyboard-unstable-v1-server-protocol.h>
#include <wayland-server.h>

namespace ParloTesting {

namespace {

using Request = FakeKeyboardCompositor::Request;

// User data of one keyboard resource, freed by that resource's destroy handler. The compositor is
// only pointed to.
struct KeyboardState {
    FakeKeyboardCompositor* compositor;
    int number;
};

// For the manager resource only: a keyboard's user data is a `KeyboardState`, and this cast would
// misread it.
FakeKeyboardCompositor* compositorOf(wl_resource* resource) {
    return static_cast<FakeKeyboardCompositor*>(wl_resource_get_user_data(resource));
}

Request request(wl_resource* resource, Request::Kind kind) {
    Request made;
    made.kind = kind;
    made.keyboard = static_cast<KeyboardState*>(wl_resource_get_user_data(resource))->number;
    made.at = std::chrono::steady_clock::now();
    return made;
}

void record(wl_resource* resource, Request made) {
    static_cast<KeyboardState*>(wl_resource_get_user_data(resource))
        ->compositor->record(std::move(made));
}

void onKeymap(wl_client*, wl_resource* resource, uint32_t, int32_t fd, uint32_t size) {
    Request made = request(resource, Request::Kind::keymap);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // If mapping fails, the request is still recorded, with an empty keymap. The byte array copies
    // the data, so unmapping afterwards is fine.
    if (mapped != MAP_FAILED) {
        made.keymap = QByteArray(static_cast<const char*>(mapped), qsizetype(size));
        munmap(mapped, size);
    }
    // The received descriptor belongs to this side and has to be closed whether or not the mapping
    // worked.
    close(fd);
    record(resource, std::move(made));
}

void onKey(wl_client*, wl_resource* resource, uint32_t, uint32_t key, uint32_t state) {
    Request made = request(resource, Request::Kind::key);
    made.key = key;
    made.down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    record(resource, std::move(made));
}

void onModifiers(wl_client*, wl_resource* resource, uint32_t depressed, uint32_t latched,
                 uint32_t locked, uint32_t group) {
    Request made = request(resource, Request::Kind::modifiers);
    made.modifiers[0] = depressed;
    made.modifiers[1] = latched;
    made.modifiers[2] = locked;
    made.modifiers[3] = group;
    record(resource, std::move(made));
}

void onDestroy(wl_client*, wl_resource* resource) {
    // Runs the destroy handler, which frees the state; the resource must not be touched
    // afterwards.
    wl_resource_destroy(resource);
}

// The entries follow the protocol's request order. libwayland keeps the pointer, so the table must
// outlive every resource using it.
const struct zwp_virtual_keyboard_v1_interface keyboardImplementation {
    onKeymap, onKey, onModifiers, onDestroy
};

void onCreateKeyboard(wl_client* client, wl_resource* manager, wl_resource*, uint32_t id) {
    wl_resource* keyboard = wl_resource_create(client, &zwp_virtual_keyboard_v1_interface, 1, id);
    auto* compositor = compositorOf(manager);
    auto* state = new KeyboardState{compositor, compositor->newKeyboard()};
    // The destroy handler also runs when a client disconnects without a destroy request, so the
    // state is freed either way.
    wl_resource_set_implementation(
        keyboard, &keyboardImplementation, state, [](wl_resource* resource) {
            delete static_cast<KeyboardState*>(wl_resource_get_user_data(resource));
        });
}

const struct zwp_virtual_keyboard_manager_v1_interface managerImplementation { onCreateKeyboard };

void bindManager(wl_client* client, void* data, uint32_t version, uint32_t id) {
    wl_resource* manager =
        wl_resource_create(client, &zwp_virtual_keyboard_manager_v1_interface, int(version), id);
    wl_resource_set_implementation(manager, &managerImplementation, data, nullptr);
}

void ignoreDeviceRequest(wl_client*, wl_resource*, uint32_t) {}

// The last entry is `release`, which exists only from seat version 5. The seat is offered as
// version 1, so the null is not reached.
const struct wl_seat_interface seatImplementation {
    ignoreDeviceRequest, ignoreDeviceRequest, ignoreDeviceRequest, nullptr
};

void bindSeat(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* seat = wl_resource_create(client, &wl_seat_interface, int(version), id);
    wl_resource_set_implementation(seat, &seatImplementation, nullptr, nullptr);
    wl_seat_send_capabilities(seat, 0);
}

} // namespace

FakeKeyboardCompositor::FakeKeyboardCompositor(bool offersVirtualKeyboards) {
    display_ = wl_display_create();
    const char* socket = wl_display_add_socket_auto(display_);
    // No thread is started in this case and the socket name stays empty, which tells the caller.
    if (!socket)
        return;
    socketName_ = socket;
    wl_global_create(display_, &wl_seat_interface, 1, this, bindSeat);
    if (offersVirtualKeyboards)
        wl_global_create(display_, &zwp_virtual_keyboard_manager_v1_interface, 1, this,
                         bindManager);
    // Started last, once the globals exist, because from here on the display is used by this
    // thread until it is joined. The 20 ms limit lets the loop notice `stop_` while no client is
    // active.
    thread_ = std::thread([this] {
        wl_event_loop* loop = wl_display_get_event_loop(display_);
        while (!stop_) {
            wl_event_loop_dispatch(loop, 20);
            wl_display_flush_clients(display_);
        }
    });
}

FakeKeyboardCompositor::~FakeKeyboardCompositor() {
    // The thread must be gone before the display is taken apart. Clients go first, as destroying
    // the display does not destroy them.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
}

QList<FakeKeyboardCompositor::Request> FakeKeyboardCompositor::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FakeKeyboardCompositor::record(Request request) {
    std::lock_guard lock(mutex_);
    requests_.append(std::move(request));
}

} // namespace ParloTesting
