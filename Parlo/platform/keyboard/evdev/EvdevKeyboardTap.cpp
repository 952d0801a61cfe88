/*
 * Finds keyboards through udev, gives each an EvdevKeyboard with a socket notifier, and lets the
 * Qt event loop drive reading and hotplug. The keyboards point at `handler_` and `held_` in this
 * object, so they must be gone before those members are. `start()` succeeds only if at least one
 * keyboard could be opened; later ones come through the udev monitor. Separately, `keyEvent()`
 * turns a native key code into characters with a briefly cached layout.
 */
#include "EvdevKeyboardTap.h"

#include "EvdevKeyMap.h"
#include "LibevdevDevice.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <libudev.h>
#include <unistd.h>

namespace Parlo {

namespace {

// The node check matters because udev's input subsystem also lists parent devices that have no
// device node, for which the node is null.
bool isKeyboard(udev_device* device) {
    const char* node = udev_device_get_devnode(device);
    const char* keyboard = udev_device_get_property_value(device, "ID_INPUT_KEYBOARD");
    return node && QByteArray(node).startsWith("/dev/input/event") && keyboard &&
           QByteArray(keyboard) == "1";
}

} // namespace

EvdevKeyboardTap::EvdevKeyboardTap(QObject* parent)
    : QObject(parent) {}

EvdevKeyboardTap::~EvdevKeyboardTap() {
    stop();
}

bool EvdevKeyboardTap::usable() {
    if (::access("/dev/uinput", W_OK) != 0)
        return false;
    // `QDir::System` is needed because device nodes are special files, which a listing of plain
    // files leaves out.
    const QStringList events =
        QDir(QStringLiteral("/dev/input")).entryList({QStringLiteral("event*")}, QDir::System);
    for (const QString& name : events)
        if (::access(QFile::encodeName(QStringLiteral("/dev/input/") + name).constData(), R_OK) ==
            0)
            return true;
    return false;
}

bool EvdevKeyboardTap::start(Handler handler) {
    handler_ = std::move(handler);
    udev_ = udev_new();
    if (!udev_)
        return false;
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    udev_enumerate_add_match_subsystem(enumerate, "input");
    udev_enumerate_add_match_property(enumerate, "ID_INPUT_KEYBOARD", "1");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
        udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (device && isKeyboard(device))
            addKeyboard(udev_device_get_devnode(device));
        if (device)
            udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    // `stop()` releases the udev context, so a failed start leaves nothing open.
    if (keyboards_.empty()) {
        stop();
        return false;
    }

    // The "udev" source reports devices after the udev rules have run, so ID_INPUT_KEYBOARD is
    // already set when `isKeyboard` looks for it. Without a monitor the tap still works, only
    // without hotplug.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_) {
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr);
        udev_monitor_enable_receiving(monitor_);
        monitorNotifier_ =
            std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
        connect(monitorNotifier_.get(), &QSocketNotifier::activated, this,
                &EvdevKeyboardTap::readHotplug);
    }
    return true;
}

void EvdevKeyboardTap::stop() {
    keyboards_.clear(); // ungrabs each keyboard and removes its twin
    // The notifier watches the monitor's descriptor, so it goes before the monitor that owns it.
    // Clearing the pointers below lets `stop()` run again from the destructor.
    monitorNotifier_.reset();
    if (monitor_)
        udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_)
        udev_unref(udev_);
    udev_ = nullptr;
}

void EvdevKeyboardTap::addKeyboard(const QByteArray& path) {
    // A device already taken is kept as it is; opening it again would create a second reader for
    // the same keyboard.
    if (keyboards_.count(path))
        return;
    std::unique_ptr<LibevdevDevice> device = LibevdevDevice::open(path);
    if (!device)
        return;
    Keyboard keyboard;
    keyboard.keyboard = std::make_unique<EvdevKeyboard>(std::move(device), &handler_, &held_);
    keyboard.notifier =
        std::make_unique<QSocketNotifier>(keyboard.keyboard->fd(), QSocketNotifier::Read);
    // These raw pointers stay valid when `keyboard` is moved into the map, because the move
    // transfers ownership without relocating the objects. The notifier is destroyed with its
    // entry, which also ends the connection.
    EvdevKeyboard* reader = keyboard.keyboard.get();
    QSocketNotifier* notifier = keyboard.notifier.get();
    // A notifier on an unplugged device would keep firing, since its descriptor stays ready, so it
    // is switched off once the device is gone.
    connect(notifier, &QSocketNotifier::activated, this, [reader, notifier] {
        reader->readEvents();
        // Unplugged: stay quiet until udev reports the removal.
        if (reader->gone())
            notifier->setEnabled(false);
    });
    keyboards_.emplace(path, std::move(keyboard));
}

void EvdevKeyboardTap::readHotplug() {
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (!device)
        return;
    const QByteArray action = udev_device_get_action(device);
    const char* node = udev_device_get_devnode(device);
    // The monitor filters by subsystem alone, so mice and other input devices arrive too and
    // `isKeyboard` has to sort them out.
    if (action == "add" && isKeyboard(device))
        addKeyboard(node);
    else if (action == "remove" && node)
        keyboards_.erase(QByteArray(node));
    udev_device_unref(device);
}

// Only key-downs that carry Control, Option or Command get here, so reading the layout again
// when it is older than a second costs little and follows layout switches.
std::optional<ParloCore::KeyEvent>
EvdevKeyboardTap::keyEvent(ParloCore::KeyModel::EventType type,
                           const ParloCore::TapEvent& event) const {
    if (!layout_ || layoutAge_.hasExpired(layoutLifetime.count())) {
        layout_ = KeyboardLayout::ofSession();
        layoutAge_.start();
    }
    // The layout expects XKB keycodes: KEY_K is 37 in evdev and is looked up as 45.
    return ParloCore::KeyEvent{
        type, event.keyCode, event.flags,
        layout_->characters(event.nativeCode + EvdevKeyMap::xkbKeycodeOffset)};
}

} // namespace Parlo
