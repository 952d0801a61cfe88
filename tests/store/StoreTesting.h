#pragma once

#include "ParloCore/store/Store.h"

#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace ParloCore::Testing {

// Runs the event loop until `done` holds or `timeoutMs` has passed; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    if (!done())
        loop.exec();
    return done();
}

} // namespace ParloCore::Testing
