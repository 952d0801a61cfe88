#pragma once

#include <QSocketNotifier>
#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace ParloCore {

// A single-producer, single-consumer stream of levels that keeps only the newest unconsumed
// value. The producer end (`push`, `finish`, `producer()`) is lock-free, may be used from any
// thread, the audio thread included, and may outlive the stream; it wakes the consumer through
// an eventfd. The consumer end (`next`) belongs to the main thread, where the stream is made.
class LevelStream {
public:
    LevelStream();
    ~LevelStream();
    LevelStream(const LevelStream&) = delete;
    LevelStream& operator=(const LevelStream&) = delete;

    // Producer end. Pushing does nothing once the stream is finished.
    void push(float level) { shared_->push(level); }
    void finish() { shared_->finish(); }
    bool isFinished() const { return shared_->isFinished(); }
    std::function<void(float)> producer() const {
        return [shared = shared_](float level) { shared->push(level); };
    }

    // Consumer end: yields the newest value, or nothing once the stream is finished.
    auto next() {
        struct Awaiter {
            LevelStream* stream;
            bool await_ready() const noexcept { return stream->shared_->isReady(); }
            void await_suspend(std::coroutine_handle<> waiter) { stream->waiter_ = waiter; }
            std::optional<float> await_resume() const { return stream->shared_->take(); }
        };
        return Awaiter{this};
    }

private:
    struct Shared {
        Shared();
        ~Shared();
        void push(float level);
        void finish();
        bool isFinished() const { return finished.load(std::memory_order_acquire); }
        bool isReady() const;
        std::optional<float> take();
        void wake();

        static constexpr std::uint64_t hasValueBit = std::uint64_t{1} << 32;
        std::atomic<std::uint64_t> slot{0};
        std::atomic<bool> finished{false};
        std::atomic<bool> wakePending{false};
        int eventFd = -1;
    };

    void onWakeUp();

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::coroutine_handle<> waiter_;
};

} // namespace ParloCore
