#include "keyboard/FakePortal.h"
#include "keyboard/TyperRuns.h"

#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"

#include "Parlo/platform/typer/TyperFactory.h"
#include "Parlo/platform/x11/X11Display.h"
#include "Parlo/typing/TypingChunks.h"
#include "ParloCore/dictation/SystemClock.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Set in main before the tests run and owned there; the fixture dereferences it without a check.
ParloBench::DesktopBench* bench = nullptr;

// Plays the keysyms the stand-in portal received into the bench's X server, as a compositor
// would: the key that carries each keysym, with Shift when its level needs it.
class KeysymPlayer {
public:
    // XOpenDisplay(nullptr) connects to the display that DISPLAY names, so the bench's environment
    // must be in place before a player is made.
    explicit KeysymPlayer(ParloTesting::FakePortal& portal)
        : portal_(portal)
        , display_(XOpenDisplay(nullptr)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { play(); });
        timer_.start(5);
    }
    ~KeysymPlayer() { XCloseDisplay(display_); }

    // Keysyms for which the current layout has no key. They are recorded and not played, so a test
    // can tell that the typer sent something it should have pasted.
    QList<int> unplayable;

private:
    void play() {
        for (const auto& [keysym, state] : portal_.takeKeysyms())
            send(KeySym(keysym), state != 0);
        // Fake key events wait in Xlib's output buffer until something flushes it; this sends them
        // and waits until the server has handled them.
        XSync(display_, False);
    }
    void send(KeySym keysym, bool pressed) {
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (!code) {
            unplayable.append(int(keysym));
            return;
        }
        // Shift is needed only if the keysym is on the key's second level and not on its first. On
        // the us layout "H" needs it and "1" does not; a space, whichever levels carry it, matches
        // the first and goes out plain.
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                             XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        // Shift goes down before the key and up after it, so "H" becomes Shift down, key down, key
        // up, Shift up.
        if (shifted && pressed)
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, pressed, CurrentTime);
        if (shifted && !pressed)
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }

    ParloTesting::FakePortal& portal_;
    Display* display_;
    QTimer timer_;
};

// The portal typer, as the factory makes it, typing into the bench's Qt target through the
// stand-in portal; the layout is read from the bench's X server (us).
class PortalTypingDesktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(portal_.running());
        target_ = std::make_unique<ParloBench::BenchTarget>(*bench);
        ParloBench::waitUntil(
            [&] {
                // Asked again at each poll, since a request made before the window is ready may
                // have no effect.
                target_->focus(QStringLiteral("line"));
                const auto report = target_->report();
                return report.active && report.focus == QLatin1String("line");
            },
            20000, QStringLiteral("the target's line to have focus"));
    }

    // Returns the last text read even when the wait times out, so that the caller's comparison
    // shows what arrived instead of a bare timeout.
    QString textOnceItIs(const QString& expected) {
        QString text;
        try {
            ParloBench::waitUntil(
                [&] {
                    text = target_->field(QStringLiteral("line")).text;
                    return text == expected;
                },
                5000, QStringLiteral("the typed text"));
        } catch (const std::exception&) {
        }
        return text;
    }
    void type(const QString& text) { ParloTesting::TyperRuns::type(*typer_, text); }

    // The order of these members matters: the player holds a reference to the portal, and the
    // typer is made from the display and the clock. Each is declared after what it uses and so is
    // destroyed before it.
    ParloTesting::FakePortal portal_{{}, QStringLiteral(FAKE_REMOTE_DESKTOP_TEMPLATE)};
    KeysymPlayer player_{portal_};
    ParloCore::SystemClock clock_;
    Parlo::X11Display display_;
    std::unique_ptr<Parlo::KeyTyper> typer_ = Parlo::makeTyper(
        Parlo::TyperBackend::remoteDesktop, display_, QDBusConnection::sessionBus(), clock_);
    std::unique_ptr<ParloBench::BenchTarget> target_;
};

TEST_F(PortalTypingDesktop, TypesLayoutKeysPastesTheRestRestoresTheClipboardAndUndoes) {
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    type(QStringLiteral("Hello, World! "));
    const QString unicode = QString::fromUtf8("Grüße — ✓ 日本");
    type(unicode);
    const QString all = QStringLiteral("Hello, World! ") + unicode;
    EXPECT_EQ(textOnceItIs(all), all);
    // Read only after the whole text has arrived, when the paste has been taken from the
    // clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
    EXPECT_TRUE(player_.unplayable.isEmpty()) << "keysyms off the layout were sent as keys";

    // The second text has 12 characters, from "G" to "本", so the Backspaces must remove these and
    // leave the first text with its trailing space.
    ParloTesting::TyperRuns::pressBackspaces(*typer_,
                                             int(Parlo::TypingChunks::characterCount(unicode)));
    EXPECT_EQ(textOnceItIs(QStringLiteral("Hello, World! ")), QStringLiteral("Hello, World! "));
}

} // namespace

// The bench starts before the GUI application, which must connect to the bench's X display: the
// clipboard the typer borrows is the bench's.
int main(int argc, char* argv[]) {
    ParloBench::DesktopBench desktop;
    desktop.start();
    desktop.applyToThisProcess();
    bench = &desktop;
    // Qt reads this when the application object is constructed, so it has to be set before that.
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        // Gone before the bench's X server stops.
        QGuiApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    desktop.stop();
    return result;
}
