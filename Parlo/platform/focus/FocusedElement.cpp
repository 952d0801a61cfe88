/*
 * Looks for an exact role name first and falls back on the editable state or a caret, so objects
 * with unlisted roles can qualify too.
 */
#include "FocusedElement.h"

#include <array>

namespace Parlo {

bool FocusedElement::acceptsText() const {
    static const std::array<QLatin1String, 6> textRoles{
        QLatin1String("text"),         QLatin1String("entry"),    QLatin1String("paragraph"),
        QLatin1String("document web"), QLatin1String("terminal"), QLatin1String("editbar")};
    for (const auto& textRole : textRoles)
        if (role == textRole)
            return true;
    return editable || caret.has_value();
}

} // namespace Parlo
