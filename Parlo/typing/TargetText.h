#pragma once

#include <QString>

namespace Parlo {

// The keys a text becomes in its target. No control character ever becomes a key: C0 and C1
// controls and DEL are left out, except tab and line feed; a carriage return (alone or before a
// line feed) is one line feed. In a terminal a line feed would be Return, which runs the command
// line: there it is a space.
class TargetText {
public:
    static QString forTarget(const QString& text, bool terminal);
};

} // namespace Parlo
