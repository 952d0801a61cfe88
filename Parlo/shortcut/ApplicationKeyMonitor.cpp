#include "ApplicationKeyMonitor.h"

#include "QtKeyTranslation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <vector>

namespace Parlo {

namespace {

// The layout of the X server this process's windows are on; the session's otherwise.
KeyboardLayout sessionLayout() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display())
        return KeyboardLayout::fromDisplay(x11->display());
    return KeyboardLayout::ofSession();
}

} // namespace

ApplicationKeyMonitor::~ApplicationKeyMonitor() {
    if (!handlers_.empty() && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

int ApplicationKeyMonitor::install(ParloCore::ShortcutRecorder::EventHandler handler) {
    if (handlers_.empty()) {
        layout_ = sessionLayout();
        QCoreApplication::instance()->installEventFilter(this);
    }
    const int token = nextToken_++;
    handlers_.emplace(token, std::move(handler));
    return token;
}

void ApplicationKeyMonitor::remove(int token) {
    if (handlers_.erase(token) && handlers_.empty())
        QCoreApplication::instance()->removeEventFilter(this);
}

ParloCore::ShortcutRecorder::LocalKeyMonitor ApplicationKeyMonitor::asLocalKeyMonitor() {
    return {[this](ParloCore::ShortcutRecorder::EventHandler handler) -> std::optional<int> {
                if (!QCoreApplication::instance())
                    return std::nullopt;
                return install(std::move(handler));
            },
            [this](int token) { remove(token); }};
}

// A key event reaches a window first and is then passed on to its items; only the window's
// copy is looked at, so that each key is seen once.
bool ApplicationKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
        !watched->isWindowType())
        return false;
    const std::optional<ParloCore::KeyEvent> key =
        keyEventFromQt(*static_cast<QKeyEvent*>(event), layout_ ? &*layout_ : nullptr);
    if (!key)
        return false;
    // A handler may remove itself (or others) while it runs.
    std::vector<ParloCore::ShortcutRecorder::EventHandler> handlers;
    for (const auto& [token, handler] : handlers_)
        handlers.push_back(handler);
    bool swallow = false;
    for (const auto& handler : handlers)
        swallow = handler(*key) || swallow;
    return swallow;
}

} // namespace Parlo
