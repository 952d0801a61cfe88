#pragma once

#include <QObject>
#include <QRect>
#include <optional>

class QWindow;

namespace Parlo {

// What the capture panel needs of the window system beyond Qt: whether a compositing manager
// draws translucent windows, a panel that shows on every workspace, and the frame of the
// window the user works in. Main thread only.
class PanelWindowing : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether translucent pixels are blended now; asks the window system again at every call
    // and emits compositingChanged when the answer changed.
    virtual bool isComposited() = 0;
    // Makes `window` show on every workspace; call before it is first shown.
    virtual void showOnEveryWorkspace(QWindow& window) = 0;
    // The frame of the window that has the focus, in global coordinates; none when unknown.
    virtual std::optional<QRect> focusedWindowFrame() = 0;

signals:
    void compositingChanged();
};

} // namespace Parlo
