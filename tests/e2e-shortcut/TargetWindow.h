#pragma once

#include <QByteArray>
#include <QStringList>

typedef struct _XDisplay Display;

namespace ParloTesting {

// A small focused X window standing in for the application in front: it records the key
// events it receives.
class TargetWindow {
public:
    explicit TargetWindow(const QByteArray& displayName);
    ~TargetWindow();

    bool ready() const { return window_ != 0; }
    Display* display() const { return display_; }
    // The events received since the last call, as "press k", "release Control_R"…
    QStringList takeEvents();

private:
    Display* display_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace ParloTesting
