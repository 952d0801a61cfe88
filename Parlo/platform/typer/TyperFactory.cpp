#include "TyperFactory.h"

#include "wayland/VirtualKeyboardTyper.h"
#include "x11/XTestTyper.h"

namespace Parlo {

TyperBackend chooseTyperBackend(const SessionFacts& facts) {
    if (facts.isWayland() && facts.desktopFamily() == SessionFacts::DesktopFamily::wlroots &&
        facts.virtualKeyboardManager)
        return TyperBackend::virtualKeyboard;
    return TyperBackend::xtest;
}

QString typerBackendLabel(TyperBackend backend, const SessionFacts& facts) {
    switch (backend) {
    case TyperBackend::virtualKeyboard:
        return QStringLiteral("Typing: virtual keyboard");
    case TyperBackend::xtest:
        break;
    }
    if (!facts.isWayland())
        return QStringLiteral("Typing: X11 (XTest)");
    return QStringLiteral("Typing: X11 (XTest), which reaches only applications running on "
                          "XWayland here. For other windows, turn on Review before inserting "
                          "and use Copy.");
}

std::unique_ptr<KeyTyper> makeTyper(TyperBackend backend, X11Display& display,
                                    ParloCore::Clock& clock) {
    switch (backend) {
    case TyperBackend::virtualKeyboard:
        return std::make_unique<VirtualKeyboardTyper>(clock);
    case TyperBackend::xtest:
        break;
    }
    return std::make_unique<XTestTyper>(display, clock);
}

} // namespace Parlo
