/*
 * Stands in for a platform keyboard tap: it keeps the handler from a successful start and plays
 * the test's events through it, while requests from the monitor go to a log. Characters are
 * supplied for A, K and Space; other keys come without.
 */
#include "FakeKeyboardTap.h"

namespace ParloTesting {

namespace Key = ParloCore::KeyModel::Key;

bool FakeKeyboardTap::start(Handler handler) {
    // Refused attempts count too, and they leave the stored handler as it was.
    ++startAttempts;
    if (!permitted)
        return false;
    handler_ = std::move(handler);
    return true;
}

std::optional<ParloCore::KeyEvent>
FakeKeyboardTap::keyEvent(ParloCore::KeyModel::EventType type,
                          const ParloCore::TapEvent& event) const {
    // `nativeCode` 0 stands for an event the platform cannot convert.
    if (event.nativeCode == 0)
        return std::nullopt;
    ParloCore::KeyEvent keyEvent{type, event.keyCode, event.flags, std::nullopt};
    switch (event.keyCode) {
    case Key::a:
        keyEvent.charactersIgnoringModifiers = QStringLiteral("a");
        break;
    case Key::k:
        keyEvent.charactersIgnoringModifiers = QStringLiteral("k");
        break;
    case Key::space:
        keyEvent.charactersIgnoringModifiers = QStringLiteral(" ");
        break;
    default:
        break;
    }
    return keyEvent;
}

void FakeKeyboardTap::setCombination(const QString& combo) {
    log->append(QStringLiteral("watch ") + combo);
}

bool FakeKeyboardTap::deliver(ParloCore::KeyModel::EventType type,
                              const ParloCore::TapEvent& event) {
    // Before a successful start there is no handler to call, and the event counts as not handled.
    return handler_ && handler_(type, event);
}

} // namespace ParloTesting
