#include <QCoreApplication>
#include <gtest/gtest.h>

// Test binaries run on a Qt event loop so that coroutines, timers and socket notifiers work.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
