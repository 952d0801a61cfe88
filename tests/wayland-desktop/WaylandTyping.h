#pragma once

#include <QString>
#include <vector>

namespace Parlo {
class KeyTyper;
}

namespace ParloTesting {

// Typing through a KeyTyper the way the inserter drives it, for the desktop scenarios and the
// benchmark, without the focus checks that need the accessibility bus.
class WaylandTyping {
public:
    struct Sample {
        const char* name;
        QString text;
    };
    // Texts that only exact Unicode typing gets right; the first one has one code point per
    // character, so that Backspace takes it back in any toolkit.
    static const std::vector<Sample>& samples();
    // Prepares the typer for `text` and types it in the inserter's chunks.
    static void type(Parlo::KeyTyper& typer, const QString& text);
    // Presses Backspace once per character of `text`.
    static void undo(Parlo::KeyTyper& typer, const QString& text);
};

} // namespace ParloTesting
