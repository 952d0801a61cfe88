/*
 * Types into real windows on an X11 desktop and compares what the target's fields end up holding.
 * Each test drives one shared `TypingDesk`: it focuses or clears a field, inserts through the
 * desk, then polls the field until the text shows. xdotool, a second X connection and a second
 * target play the user and the other applications that get in the way of typing. The desk outlives
 * the single test, so a key, a grab or the accessibility setting that a test changes must be put
 * back before the test ends.
 */
#include "TypingDesk.h"

#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"

#include "Parlo/platform/frontmost/atspi/AtspiFrontmostApplication.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <iostream>

#include <X11/Xlib.h>

using ParloCore::InsertionBlock;
using ParloTyping::TypingDesk;

namespace {

class TypingDesktopTest : public testing::Test {
protected:
    static void SetUpTestSuite() { desk = new TypingDesk; }
    static void TearDownTestSuite() {
        delete desk;
        desk = nullptr;
    }

    // Activates `target`'s window until the window manager has put it in front: it ignores a
    // pager's activation request until it manages the new window.
    static void bringToFront(ParloBench::BenchTarget& target) {
        const auto pid = qint32(target.process().pid());
        ParloBench::waitUntil(
            [&] {
                // A target already in front is left alone: no activation request is sent and no
                // pause is spent.
                if (desk->frontmost->processId() == pid)
                    return true;
                desk->bench.run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"),
                                 target.windowId()});
                // Gives the window manager time to act on the request, so that the check below can
                // succeed in this round instead of sending another activation.
                ParloBench::pause(250);
                return desk->frontmost->processId() == pid;
            },
            30000, QStringLiteral("%1 in front").arg(target.windowId()));
    }

    // Belongs to the suite, not to a single test: it is null before SetUpTestSuite and again after
    // TearDownTestSuite.
    static TypingDesk* desk;
};

TypingDesk* TypingDesktopTest::desk = nullptr;

// Returns exactly `characters` units of repeated prose. The sentence is 57 units long and every
// third one is followed by a line feed, so a line takes 172 units. `paragraph(300)` has one line
// feed, at index 171, and `paragraph(2000)` has eleven. The end may fall in the middle of a word.
QString paragraph(int characters) {
    const QString sentence =
        QStringLiteral("The quick brown fox jumps over the lazy dog, then rests. ");
    QString text;
    for (int line = 0; text.size() < characters; ++line) {
        text += sentence;
        if (line % 3 == 2)
            text += QLatin1Char('\n');
    }
    text.truncate(characters);
    return text;
}

// Every Greek letter, lower and upper case, and then all of them again: the keys typing them
// must be given new meanings while the text is being typed.
QString greekTwice() {
    QString letters;
    // The small letters run from U+03B1 to U+03C9 and each capital lies 0x20 below its small
    // letter. Final sigma, U+03C2, is left out because U+03A2 is unassigned. That leaves 24
    // letters in two cases: 48 different characters, 72 units with the spaces.
    for (char16_t lower = u'α'; lower <= u'ω'; ++lower)
        if (lower != u'ς') {
            letters += QChar(lower);
            letters += QChar(char16_t(lower - 0x20));
            letters += QLatin1Char(' ');
        }
    // 145 units in all. The second half asks for alpha again after 47 other letters, so a key that
    // was given a new meaning in between would show up as a wrong letter.
    return letters + QLatin1Char('\n') + letters;
}

// Sets `IsEnabled` through the standard D-Bus properties interface, whose `Set` takes the value
// wrapped in a variant; a bare bool would not match its signature.
void setAccessibilityBus(bool enabled) {
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
         << QVariant::fromValue(QDBusVariant(enabled));
    // Blocks until the bus answers, so the new value is in place when the caller next asks for the
    // block. The reply itself is not looked at.
    QDBusConnection::sessionBus().call(call);
}

TEST_F(TypingDesktopTest, ExactTextArrives) {
    struct Case {
        const char* name;
        QString field;
        QString text;
    };
    const std::vector<Case> cases = {
        {"ascii", "line", QStringLiteral("Hello, world! (1+2=3) ~`#$%^&*_-[]{}|\\;:'\"<>?/")},
        {"composed accents", "line", QString::fromUtf8("Crème brûlée à Noël, façade, Ærøskøbing")},
        {"decomposed accents", "line", QStringLiteral("Cre\u0300me bru\u0302le\u0301e")},
        {"CJK", "line", QString::fromUtf8("日本語の入力、中文输入、한국어")},
        {"right to left", "line", QString::fromUtf8("שלום עולם, مرحبا بالعالم")},
        {"emoji family", "line", QString::fromUtf8("family 👨‍👩‍👧‍👦 here")},
        {"missing from the layout", "line",
         QString::fromUtf8("ŧ ŋ Ω ∑ ♞ ☃ ₿ ⅞ ẞ ǅ")},
        {"more characters than spare keys, twice", "area", greekTwice()},
        {"long paragraph with line breaks", "area", paragraph(2000)},
    };
    // `clear` leaves the field ready to be typed into, which is why `insert` names no field. Texts
    // with line feeds go to "area", as a single-line field would drop them. The comparison is made
    // on UTF-8 strings so that a failure prints readable text.
    for (const auto& c : cases) {
        desk->clear(c.field);
        desk->insert(c.text);
        EXPECT_EQ(desk->waitForText(c.field, c.text).toStdString(), c.text.toStdString())
            << c.name << " (" << desk->typer->spareSlotCount() << " spare slots)";
    }
}

TEST_F(TypingDesktopTest, TheTargetAnswersPings) {
    // Typing relies on the answer, not on its unconfirmed waits, to reuse keys.
    desk->focus(QStringLiteral("line"));
    EXPECT_TRUE(desk->pingActiveWindow());
}

TEST_F(TypingDesktopTest, CapsLockChangesNoCaseAndStaysOn) {
    desk->bench.run(
        {QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    // The key press is handled asynchronously. Typing before the lock is seen to be on would test
    // nothing.
    ParloBench::waitUntil([&] { return desk->capsLocked(); }, 5000, QStringLiteral("Caps Lock on"));
    const QString typed = QString::fromUtf8("Hello World, øé ÆØ ŧŦ!");
    desk->clear(QStringLiteral("line"));
    desk->insert(typed);
    EXPECT_EQ(desk->waitForText(QStringLiteral("line"), typed).toStdString(), typed.toStdString());
    // Matching text alone is not enough: switching the lock off in order to type would also give
    // the right letters.
    EXPECT_TRUE(desk->capsLocked());

    // Caps Lock is a toggle, so a second press restores the desktop for the tests that follow. The
    // checks above are EXPECTs, so a wrong text does not skip this step.
    desk->bench.run(
        {QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    ParloBench::waitUntil([&] { return !desk->capsLocked(); }, 5000,
                          QStringLiteral("Caps Lock off"));
}

TEST_F(TypingDesktopTest, HeldControlPausesTypingAndIsNeverReleased) {
    // With Control down, these letters would select all, cut and paste.
    const QString before = QStringLiteral("kept ");
    // One line: a single-line field drops line breaks.
    const QString typed = QStringLiteral("axv typed ") + paragraph(300).replace(u'\n', u' ');
    struct Case {
        const char* name;
        // Also the delay before the callback runs. A negative value is raised to 0 there, and the
        // callback then only looks at the key without releasing it.
        int releaseAfterMs; // negative: not during the typing
        bool arrives;
    };
    const std::vector<Case> cases = {
        {"released after 600 ms", 600, true},
        {"held throughout", -1, false},
    };
    for (const auto& c : cases) {
        desk->clear(QStringLiteral("line"));
        desk->insert(before);
        ASSERT_EQ(desk->waitForText(QStringLiteral("line"), before), before) << c.name;
        desk->bench.run(
            {QStringLiteral("xdotool"), QStringLiteral("keydown"), QStringLiteral("Control_L")});
        // Proves that the X server sees Control as down before typing starts; otherwise the case
        // would pass without any modifier in play.
        ASSERT_TRUE(desk->keyDown(QStringLiteral("Control_L")));

        // Starts out false, so the check below also fails if the callback was never run.
        bool heldWhileWaiting = false;
        const auto result = desk->typeWhile(typed, std::max(c.releaseAfterMs, 0), [&] {
            // Read before the release that follows, since afterwards the key would be up in the
            // first case whoever had lifted it.
            heldWhileWaiting = desk->keyDown(QStringLiteral("Control_L"));
            if (c.releaseAfterMs >= 0)
                desk->bench.run({QStringLiteral("xdotool"), QStringLiteral("keyup"),
                                 QStringLiteral("Control_L")});
        });
        EXPECT_TRUE(heldWhileWaiting) << c.name << ": Parlo never lifts the user's key";
        if (c.arrives) {
            EXPECT_FALSE(result.stop) << c.name;
            EXPECT_EQ(desk->waitForText(QStringLiteral("line"), before + typed).toStdString(),
                      (before + typed).toStdString())
                << c.name;
        } else {
            EXPECT_EQ(result.stop, ParloCore::InsertionStop::modifierHeld) << c.name;
            EXPECT_TRUE(result.typed.isEmpty()) << c.name;
            EXPECT_TRUE(desk->keyDown(QStringLiteral("Control_L"))) << c.name;
            // A shortcut that slipped through might take effect late. After this pause the field
            // must still hold "kept ", which a select all and cut would have emptied.
            ParloBench::pause(200);
            EXPECT_EQ(desk->target->field(QStringLiteral("line")).text, before)
                << c.name << ": no shortcut reached the field";
            // In this case the callback did not release Control, so the test does it here; a key
            // left down would hold up the tests that follow.
            desk->bench.run(
                {QStringLiteral("xdotool"), QStringLiteral("keyup"), QStringLiteral("Control_L")});
        }
    }
}

TEST_F(TypingDesktopTest, TypingStopsWhenFocusMovesToAnotherField) {
    // With the line feeds turned into spaces, the text can be compared in a single-line field
    // without losing units.
    const QString text = paragraph(3000).replace(u'\n', u' ');
    desk->clear(QStringLiteral("area"));
    // Cleared last, so that typing begins in the line and not in the area.
    desk->clear(QStringLiteral("line"));
    const auto result =
        desk->typeWhile(text, 200, [&] { desk->target->focus(QStringLiteral("area")); });
    EXPECT_EQ(result.stop, ParloCore::InsertionStop::focusMoved);
    ParloBench::pause(300);
    const auto line = desk->target->field(QStringLiteral("line")).text;
    const auto area = desk->target->field(QStringLiteral("area")).text;
    EXPECT_FALSE(line.isEmpty()) << "typing had begun in the line";
    // The two fields joined in order must form a prefix of the text: nothing was lost, doubled or
    // reordered where the focus changed. Had the line taken the first 500 units and the area the
    // next 20, both together would be the first 520.
    EXPECT_TRUE(text.startsWith(line + area));
    EXPECT_LT(result.typed.size(), text.size());
    EXPECT_LE(area.size(), 64) << "at most a few bursts after the focus moved";
    std::cout << "focus moved after " << line.size() << " units; " << area.size()
              << " units reached the other field\n";
}

TEST_F(TypingDesktopTest, BusyKeyboardBlockClearsWhenTheGrabEnds) {
    desk->focus(QStringLiteral("line"));
    // Another client holds the keyboard, as an open menu or a viewer does.
    Display* other = XOpenDisplay(nullptr);
    // Both checks are ASSERTs because without a second connection that really holds the grab, the
    // expected exception below would mean nothing.
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync,
                            CurrentTime),
              GrabSuccess);
    XSync(other, False);
    // The insertion has to fail before any key goes out, and the failed probe is what later makes
    // `currentBlock` answer `secureField`.
    EXPECT_THROW(desk->insert(QStringLiteral("nope")), ParloCore::ServiceError);
    EXPECT_EQ(desk->inserter->currentBlock(), InsertionBlock::secureField);

    XUngrabKeyboard(other, CurrentTime);
    // Xlib buffers the ungrab request; the sync returns only after the server has handled it.
    XSync(other, False);
    XCloseDisplay(other);
    // Within `reprobeInterval` the inserter repeats its last answer, so an earlier question would
    // still get `secureField`. The extra 50 ms keep the wait clear of the boundary.
    ParloBench::pause(int(Parlo::KeystrokeInserter::reprobeInterval.count()) + 50);
    // Without a focused field the answer could be `noFocusedField`, which would hide whether the
    // keyboard block has gone.
    desk->focus(QStringLiteral("line"));
    EXPECT_EQ(desk->inserter->currentBlock(), std::nullopt);
    desk->clear(QStringLiteral("line"));
    desk->insert(QStringLiteral("free again"));
    EXPECT_EQ(desk->waitForText(QStringLiteral("line"), QStringLiteral("free again")),
              QStringLiteral("free again"));
}

TEST_F(TypingDesktopTest, BlockFollowsFocusAndAccessibility) {
    desk->focus(QStringLiteral("password"));
    EXPECT_EQ(desk->inserter->currentBlock(), InsertionBlock::secureField);
    desk->focus(QStringLiteral("button"));
    EXPECT_EQ(desk->inserter->currentBlock(), InsertionBlock::noFocusedField);
    desk->focus(QStringLiteral("line"));
    EXPECT_EQ(desk->inserter->currentBlock(), std::nullopt);

    // The line still has focus here and was free a moment ago, so the accessibility setting is the
    // only thing that can change the answer.
    setAccessibilityBus(false);
    EXPECT_EQ(desk->inserter->currentBlock(), InsertionBlock::accessibilityMissing);
    // Must be restored, as the other tests find fields and carets through accessibility.
    setAccessibilityBus(true);
    EXPECT_EQ(desk->inserter->currentBlock(), std::nullopt);
}

TEST_F(TypingDesktopTest, UndoRemovesExactlyWhatWasTyped) {
    const QString before = QStringLiteral("kept ");
    // Mixes a precomposed letter, a family emoji of seven code points and a decomposed accent,
    // where units, code points and visible characters give different counts. A wrong count would
    // leave a remainder or eat into "kept ".
    const QString typed = QString::fromUtf8("typed café 👨‍👩‍👧‍👦 e\u0301!");
    desk->clear(QStringLiteral("line"));
    desk->insert(before);
    desk->waitForText(QStringLiteral("line"), before);
    desk->insert(typed);
    ASSERT_EQ(desk->waitForText(QStringLiteral("line"), before + typed), before + typed);

    EXPECT_TRUE(desk->undo());
    EXPECT_EQ(desk->waitForText(QStringLiteral("line"), before), before);
    EXPECT_FALSE(desk->undo()) << "the record is used once";
    // Leaves time for Backspaces that the refused second undo might have sent; they would shorten
    // "kept ".
    ParloBench::pause(200);
    EXPECT_EQ(desk->target->field(QStringLiteral("line")).text, before);
}

TEST_F(TypingDesktopTest, UndoRefusesAfterTheCaretMoved) {
    const QString typed = QStringLiteral("stays put");
    desk->clear(QStringLiteral("line"));
    desk->insert(typed);
    ASSERT_EQ(desk->waitForText(QStringLiteral("line"), typed), typed);
    // Typing left the caret at 9, the end of "stays put". At 2, Backspaces would delete the wrong
    // characters, so undo has to refuse.
    desk->target->setCaret(QStringLiteral("line"), 2);
    ParloBench::pause(200);

    EXPECT_FALSE(desk->undo());
    // The refusal does not leave a record behind that a second attempt could use.
    EXPECT_FALSE(desk->undo());
    ParloBench::pause(200);
    EXPECT_EQ(desk->target->field(QStringLiteral("line")).text, typed);
}

TEST_F(TypingDesktopTest, UndoRefusesInAnotherApplication) {
    const QString typed = QStringLiteral("mine");
    desk->clear(QStringLiteral("line"));
    desk->insert(typed);
    ASSERT_EQ(desk->waitForText(QStringLiteral("line"), typed), typed);

    // A second application with a field of the same name. Backspaces sent to whatever is in front
    // would shorten its "other", so both fields are checked afterwards.
    ParloBench::BenchTarget other(desk->bench);
    other.setText(QStringLiteral("line"), QStringLiteral("other"));
    bringToFront(other);
    other.focus(QStringLiteral("line"));

    EXPECT_FALSE(desk->undo());
    ParloBench::pause(200);
    EXPECT_EQ(other.field(QStringLiteral("line")).text, QStringLiteral("other"));
    EXPECT_EQ(desk->target->field(QStringLiteral("line")).text, typed);
}

// Wayland desktops other than sway name the application in front only on the accessibility
// bus; on the bench the X server's answer is there to compare with.
TEST_F(TypingDesktopTest, AccessibilityBusNamesTheApplicationInFront) {
    Parlo::AtspiFrontmostApplication accessible(
        std::make_unique<Parlo::X11FrontmostApplication>(*desk->display));
    // Applications tell the bus of a window's activation a moment after the window manager.
    const auto tellsInFront = [&](ParloBench::BenchTarget& target) {
        // Two waits in a row: first the window manager's view, then the accessibility bus, which
        // follows a little later. Asking the bus straight away could still give the previous
        // application.
        bringToFront(target);
        const auto pid = qint32(target.process().pid());
        ParloBench::waitUntil([&] { return accessible.processId() == pid; }, 5000,
                              QStringLiteral("the bus naming %1 in front").arg(pid));
    };
    desk->focus(QStringLiteral("line"));
    tellsInFront(*desk->target);
    const auto targetWindow = accessible.windowId();
    ASSERT_TRUE(targetWindow);
    EXPECT_NE(*targetWindow, desk->frontmost->windowId()) << "never an X window id";
    EXPECT_EQ(accessible.windowId(), targetWindow) << "the same window gives the same id";
    EXPECT_FALSE(accessible.windowClass().isEmpty());

    {
        // Lives only in this block. Its window is gone when the first target comes to the front
        // again, and that target's id must not have changed through it.
        ParloBench::BenchTarget other(desk->bench);
        tellsInFront(other);
        EXPECT_NE(accessible.windowId(), targetWindow);
    }
    tellsInFront(*desk->target);
    EXPECT_EQ(accessible.windowId(), targetWindow);
}

} // namespace

namespace {

// xterm tells the accessibility tree nothing and lists only WM_DELETE_WINDOW, on which it exits.
TEST_F(TypingDesktopTest, TerminalGetsNoReturnAndIsNeverPinged) {
    const QString received = desk->bench.filePath(QStringLiteral("xterm-bytes"));
    QDir().mkpath(QFileInfo(received).absolutePath());
    // `stty raw` hands each byte on unchanged and at once: no line editing, no signal from Ctrl+C
    // and no carriage return turned into a line feed. What `cat` writes to the file is therefore
    // exactly what the terminal was sent.
    auto& xterm = desk->bench.launch(
        QStringLiteral("xterm"),
        {QStringLiteral("xterm"), QStringLiteral("-class"), QStringLiteral("XTerm"),
         QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("stty raw -echo; exec cat > '%1'").arg(received)});
    ParloBench::waitUntil(
        [&] {
            const auto found = desk->bench.run({QStringLiteral("xdotool"), QStringLiteral("search"),
                                                QStringLiteral("--class"), QStringLiteral("xterm"),
                                                QStringLiteral("windowactivate")});
            ParloBench::pause(200);
            return found.exitCode == 0 && desk->frontmost->processId() == qint32(xterm.pid());
        },
        20000, QStringLiteral("xterm in front"));

    EXPECT_FALSE(desk->pingActiveWindow()) << "only a round trip with the server";
    EXPECT_EQ(desk->inserter->currentBlock(), std::nullopt) << "cannot know is not no field";
    const auto typed =
        desk->typeWhile(QStringLiteral("echo one\nrm x\r\n\u001b[A\u0003two\n"), 0, [] {});
    EXPECT_FALSE(typed.stop);
    QByteArray bytes;
    // Waits for as many bytes as the inserter says it typed, so the comparison below does not run
    // on half of the text. The file is opened afresh in each round because `cat` is still writing
    // to it.
    ParloBench::waitUntil(
        [&] {
            QFile file(received);
            bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return bytes.size() >= typed.typed.toUtf8().size();
        },
        5000, QStringLiteral("the bytes in xterm"));
    // Line feeds and the CR LF pair each became one space, while Escape and Ctrl+C were dropped.
    // The "[A" left over from the arrow key sequence is plain text without its Escape.
    EXPECT_EQ(bytes, QByteArray("echo one rm x [Atwo "));
    EXPECT_FALSE(bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\x1b'));

    EXPECT_TRUE(desk->undo()) << "same window, nothing else typed";
    ParloBench::pause(300);
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The 20 code points that arrived call for 20 DEL bytes; raw mode lets them through to the
    // file instead of using them to edit a line.
    EXPECT_EQ(file.readAll().count('\x7f'), typed.typed.toUcs4().size())
        << "one Backspace (DEL) per code point typed";
    EXPECT_FALSE(xterm.hasExited()) << "xterm must survive everything Parlo sent it";
    // The bench is shared, so xterm would otherwise stay open through later tests.
    desk->bench.terminate(xterm);
}

} // namespace
