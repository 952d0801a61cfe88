#pragma once

#include "Parlo/platform/focus/FocusInspector.h"

#include <QElapsedTimer>
#include <QHash>
#include <deque>
#include <memory>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEvent AtspiEvent;
typedef struct _AtspiEventListener AtspiEventListener;

namespace Parlo {

class ChromiumTreeActivation;

// Follows keyboard focus through AT-SPI focus events and reads the focused object's role,
// state and caret on demand. Every call to an application gives up after `callTimeout`, so a
// hung application cannot stall Parlo. Events arrive through the glib main context that Qt's
// event loop runs on the main thread; the inspector lives there too.
class AtspiFocusInspector final : public FocusInspector {
public:
    static constexpr int callTimeoutMilliseconds = 250;

    AtspiFocusInspector();
    ~AtspiFocusInspector() override;
    AtspiFocusInspector(const AtspiFocusInspector&) = delete;
    AtspiFocusInspector& operator=(const AtspiFocusInspector&) = delete;

    // False when the accessibility bus could not be reached.
    bool isConnected() const { return listener_ != nullptr; }

    std::optional<FocusedElement> focusedElement() override;
    std::optional<FocusedElement> trackedFocus() override;
    std::optional<int> caretOf(const AccessibleId& id) override;
    std::optional<QString> textOf(const AccessibleId& id, int start, int end) override;
    bool exposesAccessibility(qint32 processId) override;

private:
    static void onEvent(AtspiEvent* event, void* self);
    void focusGained(AtspiAccessible* accessible);
    void focusLost(AtspiAccessible* accessible);
    void searchFocus();

    AtspiEventListener* listener_ = nullptr;
    AtspiAccessible* focused_ = nullptr;
    // Objects focused lately, newest first, so the caret of the field typed into can be read
    // again after focus moved on.
    std::deque<AtspiAccessible*> recent_;
    QElapsedTimer searchClock_;
    std::unique_ptr<ChromiumTreeActivation> chromium_;
    // The process behind each application bus name seen on the accessibility bus.
    QHash<QString, qint32> processOfBus_;
};

} // namespace Parlo
