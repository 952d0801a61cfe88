#pragma once

#include "Parlo/platform/focus/FocusInspector.h"

namespace ParloTyping {

// Focus set by the test; the caret of any object is the focused one's when ids match.
class FakeFocusInspector final : public Parlo::FocusInspector {
public:
    std::optional<Parlo::FocusedElement> focusedElement() override { return focused; }
    std::optional<int> caretOf(const Parlo::AccessibleId& id) override {
        if (focused && focused->id == id)
            return focused->caret;
        return std::nullopt;
    }

    static Parlo::FocusedElement field(QString role, std::optional<int> caret = 0,
                                       QString path = QStringLiteral("/field")) {
        return {{QStringLiteral(":1.7"), std::move(path)}, std::move(role), false, caret};
    }

    std::optional<Parlo::FocusedElement> focused = field(QStringLiteral("text"));
};

} // namespace ParloTyping
