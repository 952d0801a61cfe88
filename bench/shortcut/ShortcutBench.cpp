/*
 * Measures what an ordinary key-down costs in ShortcutMonitor::handleEvent: the time per event for
 * two combinations, and the heap allocations over a run of events. Both use a started monitor from
 * makeMonitor, whose tap does nothing. The replaced operator new counts for the whole process, so
 * the allocation pass reads the counter before and after its own loop, once the timed benchmarks
 * are over.
 */
#include "ParloCore/dictation/SystemClock.h"
#include "ParloCore/shortcut/ShortcutMonitor.h"

#include <QCoreApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};

// A tap that is always there and never converts: the path measured never asks it.
class IdleTap final : public ParloCore::KeyboardTap {
public:
    bool start(Handler) override { return true; }
    void enable() override {}
    std::optional<ParloCore::KeyEvent> keyEvent(ParloCore::KeyModel::EventType,
                                                const ParloCore::TapEvent&) const override {
        return std::nullopt;
    }
    void setCombination(const QString&) override {}
    void setEscapeCancellable(bool) override {}
    void setReturnActionable(bool) override {}
};

std::unique_ptr<ParloCore::ShortcutMonitor> makeMonitor(const QString& combo) {
    auto monitor = std::make_unique<ParloCore::ShortcutMonitor>(
        [combo] { return combo; }, [] {}, [] {}, [] { return false; }, std::make_unique<IdleTap>(),
        std::make_shared<ParloCore::SystemClock>());
    monitor->start();
    return monitor;
}

// An ordinary key-down (A, no modifiers) with the combination cached.
void passEvent(benchmark::State& state, const QString& combo) {
    auto monitor = makeMonitor(combo);
    const ParloCore::TapEvent event{ParloCore::KeyModel::Key::a, 0, 38};
    for (auto _ : state)
        benchmark::DoNotOptimize(monitor->handleEvent(ParloCore::KeyModel::keyDown, event));
}

long allocationsOnPassPath() {
    auto monitor = makeMonitor(QStringLiteral("⌥ ⌘ K"));
    const ParloCore::TapEvent event{ParloCore::KeyModel::Key::a, 0, 38};
    // One event goes through uncounted, so that work done only on first use stays out of the
    // figure.
    monitor->handleEvent(ParloCore::KeyModel::keyDown, event);
    const long before = allocations.load();
    for (int i = 0; i < 1000; ++i)
        monitor->handleEvent(ParloCore::KeyModel::keyDown, event);
    // A total for the 1,000 events, not an average: one allocation per event would give 1000.
    return allocations.load() - before;
}

class FigureReporter : public benchmark::BenchmarkReporter {
public:
    // True lets the benchmarks go ahead; nothing is printed about the machine, so the output holds
    // figures only.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            std::printf("%s: %.1f ns\n", run.benchmark_name().c_str(), run.GetAdjustedRealTime());
    }
};

} // namespace

void* operator new(std::size_t size) {
    // Relaxed order is enough, since only the total matters and no other data is published through
    // the counter.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null without being out of memory, so an empty request asks for one
    // byte.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("tap_pass_event_ns", passEvent, QStringLiteral("⌥ ⌘ K"));
    benchmark::RegisterBenchmark("tap_pass_event_fn_ns", passEvent, QStringLiteral("Fn"));
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("tap_pass_event_allocations: %ld count\n", allocationsOnPassPath());
}
