#include "LevelStream.h"

#include <bit>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ParloCore {

LevelStream::Shared::Shared()
    : eventFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LevelStream::Shared::~Shared() {
    if (eventFd >= 0)
        ::close(eventFd);
}

void LevelStream::Shared::push(float level) {
    if (isFinished())
        return;
    slot.store(hasValueBit | std::bit_cast<std::uint32_t>(level), std::memory_order_release);
    wake();
}

void LevelStream::Shared::finish() {
    if (finished.exchange(true, std::memory_order_acq_rel))
        return;
    wake();
}

void LevelStream::Shared::wake() {
    if (wakePending.exchange(true, std::memory_order_acq_rel))
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(eventFd, &one, sizeof one);
}

bool LevelStream::Shared::isReady() const {
    return isFinished() || (slot.load(std::memory_order_acquire) & hasValueBit) != 0;
}

std::optional<float> LevelStream::Shared::take() {
    if (isFinished())
        return std::nullopt;
    const std::uint64_t value = slot.exchange(0, std::memory_order_acq_rel);
    if ((value & hasValueBit) == 0)
        return std::nullopt;
    return std::bit_cast<float>(static_cast<std::uint32_t>(value));
}

LevelStream::LevelStream()
    : shared_(std::make_shared<Shared>())
    , notifier_(std::make_unique<QSocketNotifier>(shared_->eventFd, QSocketNotifier::Read)) {
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onWakeUp(); });
}

LevelStream::~LevelStream() {
    // The last owner may be the consumer that onWakeUp is resuming, inside the notifier's own
    // signal: the notifier goes later, from the event loop.
    notifier_->setEnabled(false);
    QObject::disconnect(notifier_.get(), nullptr, nullptr, nullptr);
    notifier_.release()->deleteLater();
}

void LevelStream::onWakeUp() {
    std::uint64_t count = 0;
    [[maybe_unused]] auto read = ::read(shared_->eventFd, &count, sizeof count);
    // Cleared before looking at the slot, so that any push from now on wakes us again.
    shared_->wakePending.store(false, std::memory_order_release);
    if (waiter_ && shared_->isReady())
        std::exchange(waiter_, {}).resume();
}

} // namespace ParloCore
