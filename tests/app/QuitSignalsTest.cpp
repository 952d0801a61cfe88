/*
 * Raises real signals in the test process and checks that each is turned into a Qt signal,
 * delivered by the event loop.
 */
#include "Parlo/desktop/QuitSignals.h"
#include "store/StoreTesting.h"

#include <QList>
#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(QuitSignalsTest, terminationAndInterruptionAskToQuitOnTheEventLoop) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        Parlo::QuitSignals quitSignals;
        QList<int> received;
        QObject::connect(&quitSignals, &Parlo::QuitSignals::quitRequested,
                         [&](int number) { received.append(number); });
        // The QuitSignals object must already exist here, because the default action of both
        // signals ends the process.
        ASSERT_EQ(std::raise(signalNumber), 0);
        // Nothing happens inside the handler itself.
        EXPECT_TRUE(received.isEmpty());
        // Delivery needs a running event loop, so the test spins it until the number arrives.
        EXPECT_TRUE(ParloCore::Testing::spinUntil([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received, QList<int>{signalNumber});
    }
}

} // namespace
