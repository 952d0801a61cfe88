#pragma once

#include "Parlo/platform/focus/FocusInspector.h"

#include <QSet>

namespace ParloTyping {

// Focus set by the test; the caret of any object is the focused one's when ids match.
class FakeFocusInspector final : public Parlo::FocusInspector {
public:
    std::optional<Parlo::FocusedElement> focusedElement() override { return focused; }
    std::optional<Parlo::FocusedElement> trackedFocus() override {
        if (!focused || trackingLost)
            return std::nullopt;
        Parlo::FocusedElement tracked;
        tracked.id = focused->id;
        tracked.role = focused->role;
        return tracked;
    }
    // Focus events said the focus left without saying where, while the tree still reports it.
    bool trackingLost = false;

    std::optional<int> caretOf(const Parlo::AccessibleId& id) override {
        if (focused && focused->id == id)
            return focused->caret;
        return std::nullopt;
    }
    // Offsets count UTF-16 units, as the carets of the tests' fields do.
    std::optional<QString> textOf(const Parlo::AccessibleId& id, int start, int end) override {
        if (!text || !focused || focused->id != id || start < 0 || end < start)
            return std::nullopt;
        return text->mid(start, end - start);
    }
    bool exposesAccessibility(qint32 processId) override {
        return !silentProcesses.contains(processId);
    }

    static Parlo::FocusedElement field(QString role, std::optional<int> caret = 0,
                                       QString path = QStringLiteral("/field")) {
        return {
            {QStringLiteral(":1.7"), std::move(path)}, std::move(role), false, caret, false, {}};
    }

    std::optional<Parlo::FocusedElement> focused = field(QStringLiteral("text"));
    // The focused field's text, when the test plays one.
    const QString* text = nullptr;
    // Applications that put nothing on the accessibility bus.
    QSet<qint32> silentProcesses;
};

} // namespace ParloTyping
