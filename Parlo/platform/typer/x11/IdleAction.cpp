/*
 * Delays an action by giving each idle call a round number; a countdown that wakes to find a newer
 * round, the busy flag set or the action cleared does nothing.
 */
#include "IdleAction.h"

namespace Parlo {

IdleAction::IdleAction(ParloCore::Clock& clock, std::chrono::milliseconds delay,
                       std::function<void()> action)
    : clock_(clock)
    , delay_(delay)
    , state_(std::make_shared<State>()) {
    state_->action = std::move(action);
}

IdleAction::~IdleAction() {
    // Countdowns still sleeping share the state, so clearing the action disarms them.
    state_->action = nullptr;
}

void IdleAction::busy() {
    state_->busy = true;
    ++state_->round;
}

void IdleAction::idle() {
    state_->busy = false;
    countdown(clock_, delay_, state_, ++state_->round);
}

QCoro::Task<> IdleAction::countdown(ParloCore::Clock& clock, std::chrono::milliseconds delay,
                                    std::shared_ptr<State> state, quint64 round) {
    co_await clock.sleep(delay);
    if (state->round == round && !state->busy && state->action)
        state->action();
}

} // namespace Parlo
