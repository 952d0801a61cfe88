#pragma once

#include <QString>

namespace Parlo {

// The keys a text becomes in its target. No control character ever becomes a key: C0 and C1
// controls and DEL are left out, except tab and line feed; a carriage return (alone or before a
// line feed) is one line feed. A line feed is typed as Return, which runs a terminal's command
// line, sends a chat message or presses a dialog's default button: it stays a line feed only in
// a field that says it holds several lines (`multiLine`), and is a space anywhere else.
class TargetText {
public:
    static QString forTarget(const QString& text, bool multiLine);
};

} // namespace Parlo
