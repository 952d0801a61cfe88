#pragma once

#include "EvdevKeyboard.h"

#include "Parlo/platform/keyboard/KeyboardLayout.h"

#include "ParloCore/shortcut/KeyboardTap.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <map>
#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace Parlo {

// The keyboard tap over the kernel's input devices: every keyboard is grabbed and its events
// reach the session through a uinput twin, minus the ones the handler swallows. Keyboards
// plugged in later are taken as they appear. Needs read access to /dev/input/event* and write
// access to /dev/uinput. Main thread only.
class EvdevKeyboardTap final : public QObject, public ParloCore::KeyboardTap {
    Q_OBJECT

public:
    explicit EvdevKeyboardTap(QObject* parent = nullptr);
    ~EvdevKeyboardTap() override;

    static constexpr std::chrono::milliseconds layoutLifetime{1000};

    // Whether this process may read the keyboards and create uinput devices.
    static bool usable();

    bool start(Handler handler) override;
    void enable() override {}
    std::optional<ParloCore::KeyEvent> keyEvent(ParloCore::KeyModel::EventType type,
                                                const ParloCore::TapEvent& event) const override;
    // Every event gets its verdict here: nothing to prepare.
    void setCombination(const QString&) override {}
    void setEscapeCancellable(bool) override {}
    void setReturnActionable(bool) override {}

private:
    struct Keyboard {
        std::unique_ptr<EvdevKeyboard> keyboard;
        std::unique_ptr<QSocketNotifier> notifier;
    };

    void addKeyboard(const QByteArray& path);
    void readHotplug();
    void stop();

    Handler handler_;
    EvdevKeyState held_;
    std::map<QByteArray, Keyboard> keyboards_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> monitorNotifier_;
    // The session's layout (KeyboardLayout::ofSession), read when a key event is first asked for.
    mutable std::optional<KeyboardLayout> layout_;
    mutable QElapsedTimer layoutAge_;
};

} // namespace Parlo
