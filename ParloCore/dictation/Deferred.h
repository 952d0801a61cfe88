#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace ParloCore {

// A result that arrives later, awaited by any number of coroutines on the main thread.
// Copies share one state. `resolve` or `reject` settles it once and resumes every waiter
// in order, synchronously; awaiting a settled Deferred does not suspend.
// co_await yields the value, or rethrows the rejection.
template <typename T = void> class Deferred {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool settled() const { return value.has_value() || error; }
    };

public:
    Deferred()
        : state_(std::make_shared<State>()) {}

    bool isSettled() const { return state_->settled(); }
    bool isRejected() const { return static_cast<bool>(state_->error); }
    std::exception_ptr error() const { return state_->error; }

    template <typename... Args> void resolve(Args&&... args) {
        if (state_->settled())
            return;
        state_->value.emplace(std::forward<Args>(args)...);
        wakeWaiters();
    }

    void reject(std::exception_ptr error) {
        if (state_->settled())
            return;
        state_->error = std::move(error);
        wakeWaiters();
    }

    auto operator co_await() const {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->settled(); }
            void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
            T await_resume() const {
                if (state->error)
                    std::rethrow_exception(state->error);
                if constexpr (!std::is_void_v<T>)
                    return *state->value;
            }
        };
        return Awaiter{state_};
    }

    // Awaits settlement without throwing; yields the rejection, or null.
    auto settled() const {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->settled(); }
            void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
            std::exception_ptr await_resume() const { return state->error; }
        };
        return Awaiter{state_};
    }

private:
    void wakeWaiters() {
        auto keepAlive = state_;
        auto waiters = std::move(keepAlive->waiters);
        for (auto waiter : waiters)
            waiter.resume();
    }

    std::shared_ptr<State> state_;
};

} // namespace ParloCore
