#pragma once

#include "AccessibleId.h"

#include <QString>
#include <optional>

namespace Parlo {

// What the accessibility tree says about the object that has keyboard focus.
struct FocusedElement {
    AccessibleId id;
    // The accessibility role's name ("text", "entry", "password text", "push button", …).
    QString role;
    // The object's text can be changed by the user.
    bool editable = false;
    // The end of the selection, or the caret offset when nothing is selected.
    std::optional<int> caret;
    // Something is selected: text typed now replaces it, so typing starts before `caret`.
    bool hasSelection = false;
    // The toolkit of its application as it names itself ("Chromium", "Gecko", "GTK", "Qt", …).
    QString toolkit;
    // The object says it holds several lines of text (a text area, not an entry).
    bool multiLine = false;

    bool isPasswordField() const { return role == QLatin1String("password text"); }
    // Takes typed text: a text role, an editable object, or one with a caret.
    bool acceptsText() const;
    // Tab takes the focus to the next control instead of typing a tab: every field of a web
    // page, in a browser or an application built on one, and an editable page itself.
    bool tabMovesFocus() const;
};

} // namespace Parlo
