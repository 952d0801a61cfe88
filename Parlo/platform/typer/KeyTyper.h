#pragma once

#include "ParloCore/dictation/InsertionStop.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace Parlo {

// Synthetic keystrokes into whatever has keyboard focus. Main thread only.
//
// A typing runs `prepare`, any number of `typeChunk` or `pressBackspace`, then `finish`, also
// when it stops early or throws: between the two the typer keeps the keys it readied.
class KeyTyper {
public:
    // Asked right before each paste: why typing must stop there, or nothing.
    using PasteCheck = std::function<std::optional<ParloCore::InsertionStop>()>;

    virtual ~KeyTyper() = default;

    // Where the next typing goes: a typer that pastes uses Ctrl+Shift+V in a terminal. Typers
    // that only press keys ignore it.
    virtual void setTerminalTarget(bool) {}
    // Whether the next typing goes to a native Wayland client, which reads each key through the
    // keymap sent before it: a typer that waits for X clients to take up a new keymap need not.
    virtual void setNativeWaylandTarget(bool) {}
    // A typer that pastes asks `check` before every paste of the typing until `finish`; typers
    // that only press keys ignore it.
    virtual void setPasteCheck(PasteCheck) {}
    // Readies the keys that `text` needs. Never touches a key the user holds.
    virtual QCoro::Task<> prepare(QString text) = 0;
    // Presses and releases one key per code point of `chunk`, in order, as one burst. Throws
    // ServiceError when no key can carry a character, TypingStopped when it stopped part-way.
    virtual QCoro::Task<> typeChunk(QString chunk) = 0;
    virtual QCoro::Task<> pressBackspace(int count) = 0;
    // The typing is over: locks that were lifted for it come back, readied keys may be freed.
    virtual void finish() = 0;

    // Whether a modifier key (Shift, Control, Alt, Super, AltGr, …) is physically down now.
    virtual bool modifierHeld() = 0;
    // Waits until the client of the active window has handled every key sent so far; false
    // when it could not be confirmed (the client does not answer, or cannot be asked safely) and
    // only the server is known to have delivered them.
    virtual QCoro::Task<bool> catchUp() = 0;
    // Key presses on any keyboard that this typer did not make, counted since it was created;
    // none when the server cannot tell. Exact after `catchUp`.
    virtual std::optional<quint64> otherKeyPresses() = 0;
};

} // namespace Parlo
