#include "keyboard/FakePortal.h"
#include "keyboard/TyperRuns.h"

#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"

#include "Parlo/platform/typer/TyperFactory.h"
#include "Parlo/platform/x11/X11Display.h"
#include "Parlo/typing/TypingChunks.h"
#include "ParloCore/dictation/SystemClock.h"

#include "Parlo/platform/typer/TypingStopped.h"
#include "Parlo/platform/typer/portal/SavedClipboard.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Points at the bench that main owns, and is set before the tests run, so the fixture can use it
// without owning it.
ParloBench::DesktopBench* bench = nullptr;

// Plays the keysyms the stand-in portal received into the bench's X server, as a compositor
// would: the key that carries each keysym, with Shift when its level needs it.
class KeysymPlayer {
public:
    explicit KeysymPlayer(ParloTesting::FakePortal& portal)
        : portal_(portal)
        , display_(XOpenDisplay(nullptr)) {
        // Connected without a context object: the connection ends with timer_, itself a member, so
        // play() is not called on a destroyed player.
        QObject::connect(&timer_, &QTimer::timeout, [this] { play(); });
        // Keysyms are polled, so they reach the X server in batches, about 5 ms after the portal
        // got them or later when the event loop is busy.
        timer_.start(5);
    }
    ~KeysymPlayer() { XCloseDisplay(display_); }

    // Keysyms that no key of the X server's layout carries, added at the press and again at the
    // release. It stays empty as long as the typer sends only what the layout has and pastes the
    // rest.
    QList<int> unplayable;
    // When set, Ctrl+V does not reach the target: another program reads the clipboard this long
    // after it, and what it read is in `readLate`.
    std::optional<int> lateReadMs;
    QStringList readLate;

private:
    void play() {
        for (const auto& [keysym, state] : portal_.takeKeysyms()) {
            // Control is followed even when its key is held back below, because a V counts as a
            // paste only while Control is down. The state is a member since the two keys may come
            // in different batches.
            if (keysym == XK_Control_L)
                control_ = state != 0;
            // Control is withheld along with V, so the target sees neither the shortcut nor a lone
            // Control. Only the press of V starts a read, which gives one read for each paste.
            if (lateReadMs && (keysym == XK_Control_L || (control_ && keysym == XK_v))) {
                if (keysym == XK_v && state)
                    readLater();
                continue;
            }
            send(KeySym(keysym), state != 0);
        }
        // Xlib buffers the XTest requests; the sync sends them and waits until the server has
        // handled them.
        XSync(display_, False);
    }
    void readLater() {
        // A child of timer_, so a reader still running when the player goes is destroyed with it.
        auto* reader = new QProcess(&timer_);
        QObject::connect(reader, &QProcess::finished, reader, [this, reader] {
            readLate.append(QString::fromUtf8(reader->readAllStandardOutput()).trimmed());
            reader->deleteLater();
        });
        // The delay is counted in the child from its own start, so the read comes lateReadMs plus
        // the start-up time after the key.
        reader->start(QStringLiteral(CLIPBOARD_STAND_IN),
                      {QStringLiteral("read"), QString::number(*lateReadMs)});
    }
    void send(KeySym keysym, bool pressed) {
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (!code) {
            unplayable.append(int(keysym));
            return;
        }
        // Level 0 is the key alone, level 1 the key with Shift. On a us layout "H" is only on
        // level 1 of its key, so it needs Shift, while "1" is on level 0 and goes alone.
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                             XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        if (shifted && pressed)
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, pressed, CurrentTime);
        // Shift is released after the key, mirroring the press, so the key is under Shift at both
        // ends.
        if (shifted && !pressed)
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }

    ParloTesting::FakePortal& portal_;
    Display* display_;
    QTimer timer_;
    bool control_ = false;
};

// Another program on the bench's clipboard (parlo_clipboard_stand_in), running until destroyed.
class ClipboardStandIn {
public:
    explicit ClipboardStandIn(const QStringList& arguments) {
        process_.start(QStringLiteral(CLIPBOARD_STAND_IN), arguments);
        ParloBench::waitUntil([&] { return process_.canReadLine() || !running(); }, 10000,
                              QStringLiteral("the stand-in clipboard program to be ready"));
        // Qt takes a clipboard it held as lost only once it has handled the owner's change.
        ParloBench::waitUntil(
            [&] {
                // Only the own mode claims the clipboard on starting. In take mode this process
                // may rightly keep it until the typer pastes, so that mode passes at once.
                return !QGuiApplication::clipboard()->ownsClipboard() ||
                       arguments.value(0) != QLatin1String("own");
            },
            10000, QStringLiteral("the stand-in clipboard program to own the clipboard"));
    }
    ~ClipboardStandIn() {
        // The own and take modes run until they are stopped from outside; the wait sees the
        // process ended before the QProcess is destroyed.
        process_.kill();
        process_.waitForFinished();
    }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

// What another program reads from the clipboard now.
QString clipboardTextOfAnotherProgram() {
    QProcess reader;
    reader.start(QStringLiteral(CLIPBOARD_STAND_IN), {QStringLiteral("read"), QStringLiteral("0")});
    // QProcess::waitForFinished would block the event loop here, and while this process owns the
    // clipboard that loop is what answers the reader's request.
    ParloBench::waitUntil([&] { return reader.state() == QProcess::NotRunning; }, 10000,
                          QStringLiteral("the clipboard to be read"));
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

// The longest time the event loop went without running a timer while it was watched.
class LoopWatch {
public:
    LoopWatch() {
        // restart() returns the time since the last tick and begins the next measurement.
        // Undisturbed ticks give about 10 ms; a handler that blocks for 300 ms shows as a gap of
        // about 300 ms at the tick that follows it.
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        timer_.start(10);
    }
    qint64 longestGapMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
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
                // Focus is asked for again on each try, and the target itself must confirm it:
                // XTest keys go to whichever window has the focus, so typing earlier could lose
                // the first characters.
                target_->focus(QStringLiteral("line"));
                const auto report = target_->report();
                return report.active && report.focus == QLatin1String("line");
            },
            20000, QStringLiteral("the target's line to have focus"));
    }

    // An exception from the wait is swallowed and the last text read is returned, so the caller's
    // comparison shows what the field really holds.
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
    std::optional<Parlo::TypingStopped> stopOf(const QString& text) {
        return ParloTesting::TyperRuns::stopOf(*typer_, text);
    }

    // The order of these members matters. The player keeps a reference to portal_, and makeTyper
    // is given display_ and clock_, so each must be built before its user; destruction runs in
    // reverse.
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
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
    EXPECT_TRUE(player_.unplayable.isEmpty()) << "keysyms off the layout were sent as keys";

    // Only the second text is taken back. Its 12 characters must go, and the first text must stay
    // whole, down to its trailing space.
    ParloTesting::TyperRuns::pressBackspaces(*typer_,
                                             int(Parlo::TypingChunks::characterCount(unicode)));
    EXPECT_EQ(textOnceItIs(QStringLiteral("Hello, World! ")), QStringLiteral("Hello, World! "));
}

TEST_F(PortalTypingDesktop, AnotherProgramCopyingBeforeThePasteKeepsItsCopyAndGetsNoPaste) {
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    const ClipboardStandIn copier({QStringLiteral("take"), QStringLiteral("NEW-COPY-BY-USER")});
    const auto stopped = stopOf(QString::fromUtf8("Hi é"));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->reason(), ParloCore::InsertionStop::clipboardTaken);
    EXPECT_EQ(stopped->typed(), QStringLiteral("Hi "));
    EXPECT_EQ(textOnceItIs(QStringLiteral("Hi ")), QStringLiteral("Hi "));
    EXPECT_EQ(clipboardTextOfAnotherProgram(), QStringLiteral("NEW-COPY-BY-USER"));
}

TEST_F(PortalTypingDesktop, AnApplicationThatReadsTheClipboardLateGetsTheDictation) {
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    // The space between é and ✓ is a layout key, so the text needs two pastes and causes two
    // reads. Each character must still be on the clipboard 400 ms and more after its own Ctrl+V.
    player_.lateReadMs = 400;
    type(QString::fromUtf8("é ✓"));
    ParloBench::waitUntil([&] { return player_.readLate.size() >= 2; }, 10000,
                          QStringLiteral("both late reads"));
    EXPECT_EQ(player_.readLate, (QStringList{QString::fromUtf8("é"), QString::fromUtf8("✓")}));
    EXPECT_EQ(clipboardTextOfAnotherProgram(), QStringLiteral("the user's clipboard"));
}

TEST_F(PortalTypingDesktop, AnotherProgramsClipboardIsSavedWithoutFreezingAndWithinTheBounds) {
    struct Case {
        const char* name;
        QStringList owner;
        // Whether typing pastes and gives the clipboard back.
        bool saved;
    };
    const QString megabytes32 = QString::number(32 * 1024 * 1024);
    const Case cases[] = {
        {"answering at once",
         {QStringLiteral("2"), QStringLiteral("1000"), QStringLiteral("0")},
         true},
        {"eight formats of 32 MB", {QStringLiteral("8"), megabytes32, QStringLiteral("0")}, true},
        {"answering each request after 6 s",
         {QStringLiteral("2"), QStringLiteral("1000"), QStringLiteral("6000")},
         false},
    };
    for (const Case& each : cases) {
        // One target serves all the cases, so the line is emptied first; otherwise the text of the
        // case before would precede "ab é".
        target_->setText(QStringLiteral("line"), QString());
        const ClipboardStandIn owner(QStringList{QStringLiteral("own")} + each.owner);
        const LoopWatch loop;
        QElapsedTimer typing;
        typing.start();
        const auto stopped = stopOf(QString::fromUtf8("ab é"));
        const qint64 typingMs = typing.elapsed();
        EXPECT_LT(loop.longestGapMs(), 250) << each.name << ": the event loop kept running";
        EXPECT_LT(typingMs, 2 * Parlo::SavedClipboard::timeLimit.count() + 2000) << each.name;
        EXPECT_EQ(stopped.has_value(), !each.saved) << each.name;
        if (stopped) {
            EXPECT_EQ(stopped->reason(), ParloCore::InsertionStop::clipboardUnsaved) << each.name;
            // "ab " goes as keys before the first character that needs the clipboard, so it stays,
            // and é is not pasted.
            EXPECT_EQ(textOnceItIs(QStringLiteral("ab ")), QStringLiteral("ab ")) << each.name;
            EXPECT_TRUE(owner.running());
            EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard())
                << each.name << ": the owner keeps the clipboard";
        } else {
            EXPECT_EQ(textOnceItIs(QString::fromUtf8("ab é")), QString::fromUtf8("ab é"))
                << each.name;
            EXPECT_EQ(clipboardTextOfAnotherProgram(), QStringLiteral("stand-in text"))
                << each.name;
        }
        RecordProperty(each.name, int(typingMs));
    }
}

TEST_F(PortalTypingDesktop, ACopyMadeWhileTheClipboardIsSavedIsNotOverwritten) {
    // Each format comes 300 ms after it is asked for; the copy comes while they are read.
    const ClipboardStandIn slow(
        {QStringLiteral("own"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("300")});
    std::unique_ptr<ClipboardStandIn> copier;
    QTimer::singleShot(150, [&] {
        // With no extra formats the program still holds its text, and with no delay it answers at
        // once.
        copier = std::make_unique<ClipboardStandIn>(QStringList{
            QStringLiteral("own"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    });
    const auto stopped = stopOf(QString::fromUtf8("ab é"));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->reason(), ParloCore::InsertionStop::clipboardUnsaved);
    EXPECT_EQ(textOnceItIs(QStringLiteral("ab ")), QStringLiteral("ab "));
    // Shows that the second program was really started, so the checks here concern a copy that was
    // made.
    ASSERT_TRUE(copier);
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
}

TEST_F(PortalTypingDesktop, AModifierHeldOnTheKeyboardIsSeen) {
    // A connection of its own makes the press come from outside the typer, as one on a keyboard
    // would.
    Display* display = XOpenDisplay(nullptr);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_R);
    EXPECT_FALSE(typer_->modifierHeld());
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    // The typer asks over another connection, so the server must have handled the press before the
    // question.
    XSync(display, False);
    EXPECT_TRUE(typer_->modifierHeld());
    // The X server is shared by the tests, so a Control left down would change the keys of those
    // that follow.
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XSync(display, False);
    EXPECT_FALSE(typer_->modifierHeld());
    XCloseDisplay(display);
}

} // namespace

// The bench starts before the GUI application, which must connect to the bench's X display: the
// clipboard the typer borrows is the bench's.
int main(int argc, char* argv[]) {
    ParloBench::DesktopBench desktop;
    desktop.start();
    desktop.applyToThisProcess();
    bench = &desktop;
    // Keeps Qt from choosing another platform plugin, since the clipboard and the key events here
    // are those of X11.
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
