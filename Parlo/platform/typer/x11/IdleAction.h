#pragma once

#include "ParloCore/dictation/Clock.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

namespace Parlo {

// Runs an action once, `delay` after the last `idle`, unless `busy` was called since: while
// busy it never runs. Main thread only; the clock must outlive every countdown, the action does
// not outlive this object.
class IdleAction {
public:
    IdleAction(ParloCore::Clock& clock, std::chrono::milliseconds delay,
               std::function<void()> action);
    ~IdleAction();
    IdleAction(const IdleAction&) = delete;
    IdleAction& operator=(const IdleAction&) = delete;

    void busy();
    // Starts the countdown afresh.
    void idle();

private:
    struct State {
        std::function<void()> action;
        quint64 round = 0;
        bool busy = false;
    };
    static QCoro::Task<> countdown(ParloCore::Clock& clock, std::chrono::milliseconds delay,
                                   std::shared_ptr<State> state, quint64 round);

    ParloCore::Clock& clock_;
    std::chrono::milliseconds delay_;
    std::shared_ptr<State> state_;
};

} // namespace Parlo
