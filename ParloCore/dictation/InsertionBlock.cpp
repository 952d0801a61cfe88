/*
 * Maps each blocking reason to a fixed clause with no closing full stop.
 */
#include "InsertionBlock.h"

namespace ParloCore {

QString describe(InsertionBlock block) {
    switch (block) {
    case InsertionBlock::accessibilityMissing:
        return QStringLiteral("Parlo has no Accessibility permission");
    case InsertionBlock::secureField:
        return QStringLiteral("the focused field is a password field");
    case InsertionBlock::noFocusedField:
        return QStringLiteral("no text field is focused");
    }
    // Only a value outside the enum gets here, and it yields a null string.
    return {};
}

} // namespace ParloCore
