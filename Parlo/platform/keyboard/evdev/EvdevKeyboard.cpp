/*
 * Carries events from one device to the handler and, once the device is grabbed, on to its twin.
 * Key events first update `held_`, which the tap shares among its keyboards, so Control held on
 * one counts for a letter typed on another. Other events, such as the SYN reports that close each
 * group, bypass the handler.
 */
#include "EvdevKeyboard.h"

#include "EvdevKeyMap.h"

#include "ParloCore/shortcut/HeldModifiers.h"

namespace Parlo {

namespace KeyModel = ParloCore::KeyModel;

namespace {

constexpr unsigned modifierCodes[] = {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL,
                                      KEY_RIGHTCTRL, KEY_LEFTALT,    KEY_RIGHTALT,
                                      KEY_LEFTMETA,  KEY_RIGHTMETA,  KEY_FN};

// Rebuilt from the held set for each event: with both Shifts down, releasing one still leaves the
// other's bit to add the shift flag.
KeyModel::Flags flagsOf(const EvdevKeyState& held, KeyModel::KeyCode key) {
    ParloCore::HeldModifiers modifiers(key);
    for (const unsigned code : modifierCodes)
        if (held.test(code))
            modifiers.add(EvdevKeyMap::modifierFlag(code));
    return modifiers.flags();
}

// Kernel time; a device that does not stamp its events gives none.
std::optional<std::chrono::nanoseconds> timeOf(const input_event& event) {
    if (event.input_event_sec == 0 && event.input_event_usec == 0)
        return std::nullopt;
    return std::chrono::seconds(event.input_event_sec) +
           std::chrono::microseconds(event.input_event_usec);
}

} // namespace

// `handler` and `held` are borrowed and must outlive this object.
EvdevKeyboard::EvdevKeyboard(std::unique_ptr<EvdevDevice> device,
                             const ParloCore::KeyboardTap::Handler* handler, EvdevKeyState* held)
    : device_(std::move(device))
    , handler_(handler)
    , held_(held) {
    if (!device_->anyKeyDown())
        grabbed_ = device_->grab();
}

EvdevKeyboard::~EvdevKeyboard() {
    if (grabbed_)
        device_->ungrab();
}

void EvdevKeyboard::readEvents() {
    while (const std::optional<input_event> event = device_->next()) {
        if (event->type == EV_KEY)
            handleKey(*event);
        else if (grabbed_)
            device_->forward(*event);
    }
    // Tried after the queue is drained, so the release that lifted the last key has been handled;
    // a failed grab is tried again after the next read.
    if (!grabbed_ && !device_->anyKeyDown())
        grabbed_ = device_->grab();
}

void EvdevKeyboard::handleKey(const input_event& event) {
    // `bitset::set` throws on an index out of range.
    if (event.code >= held_->size())
        return;
    // The value is 0 for release, 1 for press and 2 for autorepeat, so a repeat keeps the key held
    // and is reported as another key-down.
    held_->set(event.code, event.value != 0);
    const KeyModel::EventType type = EvdevKeyMap::modifierFlag(event.code) ? KeyModel::flagsChanged
                                     : event.value == 0                    ? KeyModel::keyUp
                                                                           : KeyModel::keyDown;
    const KeyModel::KeyCode key = EvdevKeyMap::keyCode(event.code);
    const ParloCore::TapEvent tapEvent{key, flagsOf(*held_, key), event.code, timeOf(event)};
    const bool swallow = (*handler_)(type, tapEvent);
    // Until the grab the session has seen the event already.
    if (grabbed_ && !swallow)
        device_->forward(event);
}

} // namespace Parlo
