#include "TargetWindow.h"
#include "XvfbServer.h"
#include "support/QtPrinters.h"

#include "Parlo/platform/keyboard/x11/X11KeyboardTap.h"
#include "ParloCore/dictation/SystemClock.h"
#include "ParloCore/shortcut/ShortcutMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include <X11/Xlib.h>

namespace ParloTesting {
namespace {

// The real X11 tap and monitor on a private X server, with xdotool playing the user.
class X11Shortcut : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new XvfbServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server_->running()) << "Xvfb did not start";
        target_ = std::make_unique<TargetWindow>(server_->displayName());
        ASSERT_TRUE(target_->ready());
    }

    void startMonitor(const QString& combo) {
        combo_ = combo;
        auto tap = std::make_unique<Parlo::X11KeyboardTap>(server_->displayName());
        tap_ = tap.get();
        monitor_ = std::make_unique<ParloCore::ShortcutMonitor>(
            [this] { return combo_; }, [this] { calls_.append(QStringLiteral("press")); },
            [this] { calls_.append(QStringLiteral("release")); },
            [this] {
                calls_.append(QStringLiteral("escape"));
                return escapeAccepted_;
            },
            std::move(tap), std::make_shared<ParloCore::SystemClock>());
        monitor_->start();
        pump(50);
    }

    // Runs xdotool on the private display, then lets the tap answer.
    void xdotool(const QString& arguments) { run(QStringLiteral("xdotool"), arguments); }

    void run(const QString& program, const QString& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server_->displayName()));
        process.setProcessEnvironment(environment);
        process.start(program, arguments.split(u' '));
        ASSERT_TRUE(process.waitForFinished(5000));
        ASSERT_EQ(process.exitCode(), 0) << arguments.toStdString();
        pump(60);
    }

    static void pump(int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }

    QStringList takeCalls() { return std::exchange(calls_, {}); }

    static inline XvfbServer* server_ = nullptr;
    std::unique_ptr<TargetWindow> target_;
    QString combo_;
    bool escapeAccepted_ = false;
    QStringList calls_;
    Parlo::X11KeyboardTap* tap_ = nullptr;
    std::unique_ptr<ParloCore::ShortcutMonitor> monitor_;
};

TEST_F(X11Shortcut, HoldingTheCombinationIsSwallowed) {
    startMonitor(QStringLiteral("⌃ ⌥ K"));
    ASSERT_TRUE(monitor_->tapStarted());
    target_->takeEvents();

    xdotool(QStringLiteral("keydown ctrl+alt+k"));
    pump(300);
    xdotool(QStringLiteral("keyup k"));
    xdotool(QStringLiteral("keyup alt+ctrl"));

    EXPECT_EQ(takeCalls(), (QStringList{"press", "release"}));
    EXPECT_FALSE(target_->takeEvents().contains(QStringLiteral("press k")));
}

TEST_F(X11Shortcut, ModifiersReleasedFirstStillEndTheHold) {
    startMonitor(QStringLiteral("⌃ ⌥ K"));
    target_->takeEvents();

    xdotool(QStringLiteral("keydown ctrl+alt+k"));
    xdotool(QStringLiteral("keyup alt+ctrl"));
    // A repeat of the held key after its modifiers came up.
    xdotool(QStringLiteral("keydown k"));
    xdotool(QStringLiteral("keyup k"));

    EXPECT_EQ(takeCalls(), (QStringList{"press", "release"}));
    EXPECT_FALSE(target_->takeEvents().contains(QStringLiteral("press k")));
}

TEST_F(X11Shortcut, OtherCombinationsReachTheWindow) {
    startMonitor(QStringLiteral("⌃ ⌥ K"));
    target_->takeEvents();

    xdotool(QStringLiteral("key ctrl+k"));
    xdotool(QStringLiteral("key k"));
    xdotool(QStringLiteral("key ctrl+alt+j"));

    EXPECT_TRUE(takeCalls().isEmpty());
    const QStringList events = target_->takeEvents();
    EXPECT_EQ(events.count(QStringLiteral("press k")), 2) << events.join(", ").toStdString();
    EXPECT_TRUE(events.contains(QStringLiteral("press j")));
}

TEST_F(X11Shortcut, EscapeReachesTheWindowUnlessCancellable) {
    startMonitor(QStringLiteral("Fn"));
    target_->takeEvents();

    xdotool(QStringLiteral("key Escape"));
    EXPECT_EQ(takeCalls(), QStringList{"escape"});
    EXPECT_TRUE(target_->takeEvents().contains(QStringLiteral("press Escape")));

    tap_->setEscapeCancellable(true);
    escapeAccepted_ = true;
    pump(30);
    xdotool(QStringLiteral("key Escape"));
    EXPECT_EQ(takeCalls(), QStringList{"escape"});
    EXPECT_FALSE(target_->takeEvents().contains(QStringLiteral("press Escape")));

    // Cancellable, but the application did nothing with it: replayed to the window.
    escapeAccepted_ = false;
    xdotool(QStringLiteral("key Escape"));
    EXPECT_EQ(takeCalls(), QStringList{"escape"});
    EXPECT_TRUE(target_->takeEvents().contains(QStringLiteral("press Escape")));

    // With a modifier it is never asked about.
    xdotool(QStringLiteral("key shift+Escape"));
    EXPECT_TRUE(takeCalls().isEmpty());
    EXPECT_TRUE(target_->takeEvents().contains(QStringLiteral("press Escape")));
}

TEST_F(X11Shortcut, RightControlIsTheFnKey) {
    startMonitor(QStringLiteral("Fn"));
    target_->takeEvents();

    xdotool(QStringLiteral("keydown Control_R"));
    pump(1000);
    xdotool(QStringLiteral("keyup Control_R"));

    EXPECT_EQ(takeCalls(), (QStringList{"press", "release"}));
    // xdotool may add Control_L along with it.
    const QStringList events = target_->takeEvents();
    EXPECT_TRUE(events.contains(QStringLiteral("press Control_R")));
    EXPECT_TRUE(events.contains(QStringLiteral("release Control_R")));

    // Left Control is no Fn.
    xdotool(QStringLiteral("key Control_L"));
    EXPECT_TRUE(takeCalls().isEmpty());
}

TEST_F(X11Shortcut, SecondTapWithinHalfASecondLatches) {
    startMonitor(QStringLiteral("Fn"));

    xdotool(QStringLiteral("key Control_R"));
    xdotool(QStringLiteral("keydown Control_R"));
    xdotool(QStringLiteral("keyup Control_R"));
    EXPECT_EQ(takeCalls(), (QStringList{"press", "release", "press"}));
    EXPECT_TRUE(monitor_->latched());

    pump(600);
    xdotool(QStringLiteral("key Control_R"));
    EXPECT_EQ(takeCalls(), QStringList{"release"});
    EXPECT_FALSE(monitor_->latched());
}

TEST_F(X11Shortcut, CombinationHeldByAnotherClientFailsToStart) {
    Display* other = target_->display();
    const KeyCode k = XKeysymToKeycode(other, XStringToKeysym("k"));
    XGrabKey(other, k, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);

    startMonitor(QStringLiteral("⌃ ⌥ K"));
    EXPECT_FALSE(monitor_->tapStarted());
    ASSERT_NE(monitor_->retryTimer(), nullptr);
    EXPECT_TRUE(monitor_->retryTimer()->isActive());

    XUngrabKey(other, k, ControlMask | Mod1Mask, DefaultRootWindow(other));
    XSync(other, False);
    monitor_->start();
    EXPECT_TRUE(monitor_->tapStarted());
}

} // namespace
} // namespace ParloTesting
