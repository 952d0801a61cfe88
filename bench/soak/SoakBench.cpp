// A day of use in one run: many mixed whole dictations with one real parlo on the desktop bench.
// The count comes from the first argument or PARLO_SOAK_DICTATIONS (default 1,000). A progress
// line comes every 50 dictations; SIGTERM or SIGINT ends the run early with the figures so far.

#include "DictationSoak.h"

#include "bench/BenchTarget.h"
#include "bench/DesktopBench.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

using namespace ParloBench;

namespace {

constexpr int defaultDictations = 1000;
constexpr int progressEvery = 50;

// A type that a signal handler may write, and volatile so that the value is read anew after each
// dictation.
volatile std::sig_atomic_t stopRequested = 0;

// Does no more than set the flag, because printing or tearing down the bench is not allowed in a
// signal handler. The dictation under way is finished first.
void requestStop(int) {
    stopRequested = 1;
}

// Without an argument, value(1) is empty and fails to convert, so the environment variable is
// tried. A number that is not positive does not fall through: an argument of 0 gives 1,000 at
// once, even with the variable set.
int dictationCount(const QStringList& arguments) {
    bool ok = false;
    int count = arguments.value(1).toInt(&ok);
    if (!ok)
        count = qEnvironmentVariableIntValue("PARLO_SOAK_DICTATIONS", &ok);
    return ok && count > 0 ? count : defaultDictations;
}

// Flushed line by line, so that a figure also gets out promptly when the output goes to a pipe or
// a file.
void print(const char* name, double value, const char* unit, int decimals) {
    std::printf("%s: %.*f %s\n", name, decimals, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int dictations = dictationCount(QCoreApplication::arguments());
    DesktopBench bench;
    bench.start();
    bench.applyToThisProcess();
    BenchTarget target(bench);

    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    const auto afterDictation = [](const DictationSoak::Figures& sofar) {
        if (sofar.dictations % progressEvery == 0)
            std::printf("soak progress: %d dictations, %d delivered exactly once, %d stuck\n",
                        sofar.dictations, sofar.deliveredExactlyOnce, sofar.stuckStates);
        std::fflush(stdout);
        // False asks the run to end; the figures returned are then printed below just as after a
        // full run.
        return stopRequested == 0;
    };
    const DictationSoak::Figures figures =
        DictationSoak(bench, target).run(dictations, afterDictation);

    // Problems go to stderr, which keeps them apart from the figures on stdout.
    for (const QString& problem : figures.problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    print("soak_dictations", figures.dictations, "dictations", 0);
    print("soak_delivered_exactly_once_pct", figures.deliveredExactlyOncePercent(), "%", 1);
    print("soak_stuck_states", figures.stuckStates, "dictations", 0);
    print("soak_rss_growth_pct", figures.residentGrowthPercent(), "%", 1);
    print("soak_rss_reference_mb", figures.residentMegabytesAtReference, "MB", 1);
    print("soak_rss_last_mb", figures.residentMegabytesAtEnd, "MB", 1);
    print("soak_fd_growth", figures.fileDescriptorGrowth(), "fds", 0);
    print("soak_history_rows", double(figures.historyRows), "rows", 0);
    print("soak_history_rows_expected", double(figures.expectedHistoryRows), "rows", 0);
    return 0;
}
