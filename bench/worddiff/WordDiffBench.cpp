/*
 * Times wordDiff on 500 joined words against two other texts: the same words with one in ten
 * replaced, and 500 words that share none with them. All inputs come from one generator and are
 * built before the benchmarks are registered, so only the diff is timed. A custom reporter then
 * prints one line for each run.
 */
#include "ParloCore/text/WordDiff.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

QStringList randomWords(int count, QRandomGenerator& random, const QString& prefix) {
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(prefix + QString::number(random.bounded(5000)));
    return words;
}

QString tenPercentChanged(const QStringList& words, QRandomGenerator& random) {
    QStringList changed = words;
    // Changes one word in each block of ten. The modulo keeps the index inside a shorter last
    // block: with 23 words, i = 20 and a draw of 7, 7 % 3 = 1 picks word 21.
    for (qsizetype i = 0; i < changed.size(); i += 10)
        changed[i + random.bounded(10) % (changed.size() - i)] = QStringLiteral("changed");
    return changed.join(' ');
}

void runDiff(benchmark::State& state, const QString& from, const QString& to) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ParloCore::wordDiff(from, to));
}

// Prints each run as a `figure: value ms` line instead of Google Benchmark's table.
class FigureReporter : public benchmark::BenchmarkReporter {
public:
    // Returning true lets the benchmarks run; false would stop them.
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        // GetAdjustedRealTime() answers in the unit of the run, so dividing by 1e6 gives
        // milliseconds only while the benchmarks are registered in nanoseconds.
        for (const Run& run : runs)
            std::printf("%s: %.3f ms\n", run.benchmark_name().c_str(),
                        run.GetAdjustedRealTime() / 1e6);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    // The fixed seed repeats the same words on every start, provided the order of the draws below
    // is kept.
    QRandomGenerator random(42);
    const QStringList words = randomWords(500, random, QStringLiteral("w"));
    const QString literal = words.join(' ');
    const QString edited = tenPercentChanged(words, random);
    // The prefix "x" instead of "w" guarantees that no word matches one of the literal text.
    const QString disjoint = randomWords(500, random, QStringLiteral("x")).join(' ');

    benchmark::RegisterBenchmark("worddiff_10pct_ms", runDiff, literal, edited)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("worddiff_disjoint_ms", runDiff, literal, disjoint)
        ->Unit(benchmark::kNanosecond);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
