/*
 * Gives each reason for stopping early an English sentence.
 */
#include "TypedText.h"

namespace Parlo {

QString TypedText::describe(TypingStop stop) {
    switch (stop) {
    case TypingStop::modifierHeld:
        return QStringLiteral("Typing stopped because a modifier key stayed down.");
    case TypingStop::focusMoved:
        return QStringLiteral("Typing stopped because the focus moved.");
    case TypingStop::noFreeKey:
        return QStringLiteral("The keyboard map has no free key for typing characters.");
    }
    // Reached only by a value that is none of the enumerators; the string is then null.
    return {};
}

} // namespace Parlo
