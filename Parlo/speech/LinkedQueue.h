#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace Parlo {

// Unbounded multi-producer, single-consumer FIFO of linked nodes. `push` never blocks and takes
// no lock (it allocates one node); any thread may push. `pop` and `tryPop` belong to one
// consumer thread; `pop` sleeps on an atomic until something arrives.
template <typename T> class LinkedQueue {
    struct Node {
        std::atomic<Node*> next{nullptr};
        std::optional<T> value;
    };

public:
    LinkedQueue()
        : head_(new Node)
        , tail_(head_.load()) {}
    ~LinkedQueue() {
        while (tail_) {
            Node* next = tail_->next.load();
            delete tail_;
            tail_ = next;
        }
    }
    LinkedQueue(const LinkedQueue&) = delete;
    LinkedQueue& operator=(const LinkedQueue&) = delete;

    void push(T value) {
        auto* node = new Node;
        node->value.emplace(std::move(value));
        Node* previous = head_.exchange(node, std::memory_order_acq_rel);
        previous->next.store(node, std::memory_order_release);
        pushes_.fetch_add(1, std::memory_order_release);
        pushes_.notify_one();
    }

    std::optional<T> tryPop() {
        Node* next = tail_->next.load(std::memory_order_acquire);
        if (!next)
            return std::nullopt;
        delete tail_;
        tail_ = next;
        return std::exchange(next->value, std::nullopt);
    }

    T pop() {
        for (;;) {
            const auto seen = pushes_.load(std::memory_order_acquire);
            if (auto value = tryPop())
                return std::move(*value);
            pushes_.wait(seen, std::memory_order_acquire);
        }
    }

private:
    std::atomic<Node*> head_;
    Node* tail_;
    std::atomic<std::uint32_t> pushes_{0};
};

} // namespace Parlo
