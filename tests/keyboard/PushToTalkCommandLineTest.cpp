#include "RecordingMonitor.h"

#include "Parlo/desktop/SingleInstance.h"
#include "Parlo/platform/keyboard/command/CommandKeyboardTap.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace ParloTesting {
namespace {

using Calls = std::vector<std::string>;

struct Outcome {
    int exitCode = -1;
    QString error;
};

// Runs the real `parlo --ptt …` as a second process while this one serves the bus.
Outcome runParlo(const QStringList& arguments) {
    QProcess parlo;
    parlo.start(QStringLiteral(PARLO_EXECUTABLE_PATH), arguments);
    const bool done = QTest::qWaitFor([&] { return parlo.state() == QProcess::NotRunning; }, 10000);
    if (!done) {
        parlo.kill();
        parlo.waitForFinished();
        return {};
    }
    return {parlo.exitCode(), QString::fromLocal8Bit(parlo.readAllStandardError()).trimmed()};
}

Outcome ptt(const char* command) {
    return runParlo({QStringLiteral("--ptt"), QString::fromLatin1(command)});
}

TEST(PushToTalkCommandLine, SaysWhenNoParloRuns) {
    const Outcome outcome = ptt("press");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.error, QStringLiteral("parlo: Parlo is not running."));
    EXPECT_EQ(runParlo({QStringLiteral("--ptt"), QStringLiteral("hold")}).exitCode, 2);
    EXPECT_EQ(runParlo({QStringLiteral("--ptt")}).exitCode, 2);
}

// A key binding's output ends up in the compositor's log: the process says its one line and
// nothing from its teardown, however its exit meets the bus connection's thread.
TEST(PushToTalkCommandLine, SaysOnlyItsOneLineEveryTime) {
    for (int run = 0; run < 40; ++run) {
        const Outcome outcome = ptt("release");
        ASSERT_EQ(outcome.error, QStringLiteral("parlo: Parlo is not running.")) << "run " << run;
    }
}

// This process plays the running Parlo: it owns the name, and its commands reach the binding
// tap under a real shortcut monitor, as in the app.
class RunningInstance : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instance_.claim());
        QObject::connect(&instance_, &Parlo::SingleInstance::pushToTalkRequested,
                         [this](const QString& command) {
                             if (auto parsed = Parlo::parsePushToTalkCommand(command))
                                 inbox_.deliver(*parsed);
                         });
        monitor_ = std::make_unique<RecordingMonitor>(
            std::make_unique<Parlo::CommandKeyboardTap>(
                Parlo::CommandKeyboardTap::Mode::holdToTalk, inbox_,
                std::make_shared<Parlo::KeyboardTapStatus>(), std::chrono::seconds(3)),
            QStringLiteral("⌃ ⌥ K"));
    }
    void TearDown() override {
        QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.parlo.Parlo"));
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/org/parlo/Parlo"));
    }
    void send(const char* command) {
        monitor_->nextGesture();
        EXPECT_EQ(ptt(command).exitCode, 0) << command;
    }

    Parlo::SingleInstance instance_;
    Parlo::PushToTalkInbox inbox_;
    std::unique_ptr<RecordingMonitor> monitor_;
};

TEST_F(RunningInstance, HoldsFromPressToReleaseSentByAnotherProcess) {
    send("press");
    EXPECT_EQ(monitor_->calls, (Calls{"press"}));
    send("release");
    EXPECT_EQ(monitor_->calls, (Calls{"press", "release"}));
    send("press");
    send("press"); // the release was lost: this press cancels the hold
    EXPECT_EQ(monitor_->calls, (Calls{"press", "release", "press", "escape", "release"}));
}

TEST_F(RunningInstance, TheWatchdogCancelsAHoldWhoseReleaseNeverCame) {
    send("press");
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitor_->calls.size() == 3; }, 10000));
    EXPECT_EQ(monitor_->calls, (Calls{"press", "escape", "release"}));
}

} // namespace
} // namespace ParloTesting
