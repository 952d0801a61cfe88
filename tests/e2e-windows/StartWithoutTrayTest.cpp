/*
 * Runs Parlo on a bench desktop that has no system tray and checks when Setup may appear: not
 * after a login start, but after a user's launch. The suite shares one desktop, and each test
 * empties the store before starting its own Parlo. Windows are polled for by title, and their ids
 * are compared with what xdotool reports as active.
 */
#include "bench/BenchError.h"
#include "bench/BenchProcess.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "e2e-app/ParloOnBench.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

using namespace ParloBench;

namespace {

const QString setupTitle = QStringLiteral("Parlo Setup");

// A desktop without a system tray (GNOME without AppIndicator): Parlo must not pop up at
// login, and must show Setup whenever the user launches it.
class StartWithoutTray : public testing::Test {
protected:
    static void SetUpTestSuite() {
        DesktopBench::Options options;
        options.withTray = false;
        bench_ = new DesktopBench(options);
        bench_->start();
        bench_->applyToThisProcess();
    }

    static void TearDownTestSuite() { delete bench_; }

    void SetUp() override { QDir(ParloOnBench::storeDirectory(*bench_)).removeRecursively(); }

    // Waiting for a tray icon is switched off, because this desktop has no tray to show one.
    static std::unique_ptr<ParloOnBench> startParlo(QStringList arguments) {
        ParloOnBench::Options options;
        options.arguments = std::move(arguments);
        options.waitForTrayIcon = false;
        auto parlo = std::make_unique<ParloOnBench>(*bench_, std::move(options));
        parlo->start();
        return parlo;
    }

    static QString waitForSetup(const ParloOnBench& parlo) {
        QString window;
        waitUntil(
            [&] {
                window = parlo.visibleWindowTitled(setupTitle);
                return !window.isEmpty();
            },
            8000, QStringLiteral("the Setup window"));
        return window;
    }

    static QString activeWindow() {
        return QString::fromUtf8(
                   bench_->run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")})
                       .standardOutput)
            .trimmed();
    }

    static inline DesktopBench* bench_ = nullptr;
};

TEST_F(StartWithoutTray, AStartAtLoginShowsNoWindow) {
    auto parlo = startParlo({QStringLiteral("--autostart")});
    // Longer than the time Parlo gives a tray host to appear.
    pause(5000);
    EXPECT_TRUE(parlo->visibleWindowTitled(setupTitle).isEmpty());
    // A Parlo that had crashed would show no window either, so the process must still be alive.
    EXPECT_FALSE(parlo->process().hasExited());
}

TEST_F(StartWithoutTray, ALaunchByTheUserShowsSetup) {
    auto parlo = startParlo({});
    const QString setup = waitForSetup(*parlo);
    waitUntil([&] { return activeWindow() == setup; }, 3000,
              QStringLiteral("Setup to be the active window"));
}

TEST_F(StartWithoutTray, ASecondLaunchRaisesSetupWithItsStartupId) {
    auto parlo = startParlo({QStringLiteral("--autostart")});
    pause(4000);
    // Setup must still be hidden here, or the later wait would not prove that the second launch
    // raised it.
    ASSERT_TRUE(parlo->visibleWindowTitled(setupTitle).isEmpty());

    QProcessEnvironment launcher;
    // The mask keeps the low 31 bits of the clock, so the time is never negative: 1700000000000
    // becomes 1340434432.
    launcher.insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                    QStringLiteral("bench-launcher-1-parlo_TIME%1")
                        .arg(QDateTime::currentMSecsSinceEpoch() & 0x7FFFFFFF));
    BenchProcess& second = bench_->launch(QStringLiteral("parlo-again"),
                                          {QStringLiteral(PARLO_EXECUTABLE_PATH)}, launcher);
    ASSERT_TRUE(second.waitForExit(5000)) << "the second parlo keeps running";
    EXPECT_EQ(second.exitCode(), 0);

    // The second process has already exited, so the window is looked for in the first one.
    const QString setup = waitForSetup(*parlo);
    waitUntil([&] { return activeWindow() == setup; }, 3000,
              QStringLiteral("Setup to be the active window"));
}

} // namespace
