/*
 * Runs the soak once on a fresh bench and turns its figures into expectations about delivery, idle
 * state, history, descriptors and memory.
 */
#include "DictationSoak.h"

#include "bench/BenchTarget.h"
#include "bench/DesktopBench.h"

#include <gtest/gtest.h>
#include <iostream>

using namespace ParloBench;

// Fifty mixed dictations with one parlo: every one delivered once or deliberately not at all,
// none left hanging, nothing piling up, every delivery in the history.
TEST(DictationSoak, FiftyMixedDictationsDeliverOnceAndLeaveNothingBehind) {
    DesktopBench bench;
    bench.start();
    bench.applyToThisProcess();
    BenchTarget target(bench);

    // Fifty is eight full cycles plus two, so eight are cancelled and a faultless run expects 42
    // history rows. Memory and descriptors are compared between the 10th and the 50th dictation.
    const DictationSoak::Figures figures = DictationSoak(bench, target).run(50);
    // Printed before the checks, so the figures show in a passing run too.
    std::cout << figures.deliveredExactlyOnce << " of " << figures.dictations << " delivered once, "
              << figures.stuckStates << " stuck, memory " << figures.residentMegabytesAtReference
              << " -> " << figures.residentMegabytesAtEnd << " MB, descriptors "
              << figures.fileDescriptorsAtReference << " -> " << figures.fileDescriptorsAtEnd
              << ", history " << figures.historyRows << " of " << figures.expectedHistoryRows
              << " rows\n";

    EXPECT_EQ(figures.deliveredExactlyOnce, figures.dictations)
        << figures.problems.join(u'\n').toStdString();
    EXPECT_EQ(figures.stuckStates, 0);
    EXPECT_EQ(figures.historyRows, figures.expectedHistoryRows);
    EXPECT_LE(figures.fileDescriptorGrowth(), 0);
    // The limit itself fails: from 200 MB, 219 passes and 220 does not.
    EXPECT_LT(figures.residentGrowthPercent(), 10.0)
        << figures.residentMegabytesAtReference << " MB then " << figures.residentMegabytesAtEnd
        << " MB";
}
