#pragma once

#include <QString>
#include <QStringList>

namespace Parlo {

// How text is cut for typing: whole user-perceived characters (extended grapheme clusters).
class TypingChunks {
public:
    static constexpr qsizetype maximumUnits = 16;

    // Consecutive characters gathered into chunks of at most `maximumUnits` UTF-16 units; a
    // character longer than that forms a chunk of its own and is never split. A key that may move
    // focus is a chunk of its own, so that the field can be seen holding everything before it,
    // and focus checked before anything follows it.
    static QStringList split(const QString& text, qsizetype maxUnits = maximumUnits);
    // Whether `chunk` ends with a Tab or a line break: keys that many applications take as "next
    // field", "send" or "default button" rather than as text.
    static bool endsWithFocusKey(const QString& chunk);
    static qsizetype characterCount(const QString& text);
    static qsizetype codePointCount(const QString& text);
    // The most Backspace presses that can take `text` back in any toolkit: per character, its
    // code points, or those of its canonical decomposition when that has more (GTK's Backspace
    // on "≠" leaves "=", on "é" leaves "e").
    static qsizetype mostBackspaces(const QString& text);
};

} // namespace Parlo
