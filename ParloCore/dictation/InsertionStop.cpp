/*
 * Gives each stop reason its own fixed wording through a stateless switch, so the result depends
 * on the argument alone.
 */
#include "InsertionStop.h"

namespace ParloCore {

QString describe(InsertionStop stop) {
    switch (stop) {
    case InsertionStop::focusMoved:
        return QStringLiteral("the focus moved to another field");
    case InsertionStop::modifierHeld:
        return QStringLiteral("a modifier key stayed held down");
    case InsertionStop::keyboardBusy:
        return QStringLiteral("another program took the keyboard");
    case InsertionStop::noFreeKey:
        return QStringLiteral("no free key was left for a character");
    case InsertionStop::cancelled:
        return QStringLiteral("typing was cancelled");
    case InsertionStop::clipboardTaken:
        return QStringLiteral("another program took the clipboard");
    case InsertionStop::clipboardUnsaved:
        return QStringLiteral("your clipboard could not be kept safe for pasting");
    }
    // With no default case above, compilers can warn about an enumerator left out; one that slips
    // through yields a null string here.
    return {};
}

} // namespace ParloCore
