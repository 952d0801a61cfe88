#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace Parlo {

// Synthetic keystrokes into whatever has keyboard focus. Main thread only.
class KeyTyper {
public:
    virtual ~KeyTyper() = default;

    // Call before typing: waits for the user's modifier keys to come up (releasing them when
    // they stay down) and readies the keys that `text` needs.
    virtual QCoro::Task<> prepare(QString text) = 0;
    // Presses and releases one key per code point of `chunk`, in order, as one burst.
    virtual QCoro::Task<> typeChunk(QString chunk) = 0;
    virtual QCoro::Task<> pressBackspace(int count) = 0;
};

} // namespace Parlo
