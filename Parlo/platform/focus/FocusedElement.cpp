#include "FocusedElement.h"

#include <array>

namespace Parlo {

bool FocusedElement::acceptsText() const {
    // A web page takes single keys as shortcuts: the page itself takes text only when it is
    // editable as a whole, which its state says; its caret is the reader's place in the page.
    if (role == QLatin1String("document web"))
        return editable;
    static const std::array<QLatin1String, 5> textRoles{
        QLatin1String("text"), QLatin1String("entry"), QLatin1String("paragraph"),
        QLatin1String("terminal"), QLatin1String("editbar")};
    for (const auto& textRole : textRoles)
        if (role == textRole)
            return true;
    return editable || caret.has_value();
}

bool FocusedElement::tabMovesFocus() const {
    static const std::array<QLatin1String, 3> webToolkits{
        QLatin1String("Chromium"), QLatin1String("Gecko"), QLatin1String("WebKitGTK")};
    if (role == QLatin1String("terminal"))
        return false;
    for (const auto& web : webToolkits)
        if (toolkit == web)
            return true;
    return role == QLatin1String("document web");
}

} // namespace Parlo
