/*
 * Drives the portal typer against a fake RemoteDesktop portal and checks both ways text can leave
 * it: as keysyms the portal recorded, or as clipboard contents followed by a paste shortcut. The
 * fixture's `type` and `undo` run the typer to its end. `calls` then tells which session steps the
 * portal saw, `keysyms` what was pressed, and `clipboardTexts_` what the clipboard held on each
 * change. Reading the keysyms empties the portal's record, so each check covers what was pressed
 * since the last one.
 */
#include "FakePortal.h"
#include "TyperRuns.h"

#include "Parlo/platform/typer/portal/RemoteDesktopTyper.h"
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/dictation/SystemClock.h"

#include <QClipboard>
#include <QDBusArgument>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace ParloTesting {
namespace {

using Keysyms = std::vector<std::pair<int, uint>>;

// Keysyms as the portal got them: each tap a press and a release.
Keysyms taps(const QString& ascii) {
    Keysyms keys;
    for (const QChar c : ascii) {
        keys.emplace_back(c.unicode(), 1);
        keys.emplace_back(c.unicode(), 0);
    }
    return keys;
}

// The paste shortcut as the portal should get it. Modifiers go down before the letter and come up
// after it in reverse order; for a terminal the letter is the capital V keysym, matching the held
// Shift.
Keysyms paste(bool terminal = false) {
    Keysyms keys{{XKB_KEY_Control_L, 1}};
    if (terminal)
        keys.emplace_back(XKB_KEY_Shift_L, 1);
    const int v = terminal ? XKB_KEY_V : XKB_KEY_v;
    keys.insert(keys.end(), {{v, 1}, {v, 0}});
    if (terminal)
        keys.emplace_back(XKB_KEY_Shift_L, 0);
    keys.emplace_back(XKB_KEY_Control_L, 0);
    return keys;
}

// Takes the left side by value, so expected sequences can be chained without changing their parts.
Keysyms operator+(Keysyms a, const Keysyms& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The portal typer against the fake RemoteDesktop portal on the test's private session bus; the
// layout has printable ASCII only.
class PortalTyping : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(portal_.running());
        QObject::connect(clipboard(), &QClipboard::dataChanged, &watch_,
                         [this] { clipboardTexts_.append(clipboard()->text()); });
    }
    // The clipboard outlives the fixture, and `clipboardTexts_` is destroyed before `watch_`.
    // Disconnecting here keeps a late clipboard change from appending to a list that is gone.
    void TearDown() override { QObject::disconnect(clipboard(), nullptr, &watch_, nullptr); }

    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }

    // Tells the typer the target before each run, so a call without the flag sets it back to a
    // non-terminal one.
    void type(const QString& text, bool terminal = false) {
        typer_.setTerminalTarget(terminal);
        TyperRuns::type(typer_, text);
    }
    void undo(int count) { TyperRuns::pressBackspaces(typer_, count); }
    // The list grows over the whole test: two sessions show up as the steps twice.
    QStringList calls() {
        return portal_.control(QStringLiteral("Calls")).arguments()[0].toStringList();
    }
    Keysyms keysyms() { return portal_.takeKeysyms(); }

    FakePortal portal_{{}, QStringLiteral(FAKE_REMOTE_DESKTOP_TEMPLATE)};
    ParloCore::SystemClock clock_;
    // The inner function stands for the keyboard layout: keysyms 0x20 to 0x7e can be typed. "ü" is
    // 0xfc and so has to be pasted. A line feed is outside the range too, yet is expected as the
    // Return key.
    Parlo::RemoteDesktopTyper typer_{
        QDBusConnection::sessionBus(),
        [] { return [](unsigned long keysym) { return keysym >= 0x20 && keysym <= 0x7e; }; },
        clock_};
    QObject watch_;
    QStringList clipboardTexts_;
};

// What the portal is asked for one session, in this order.
const QStringList sessionSteps{QStringLiteral("CreateSession"), QStringLiteral("SelectDevices"),
                               QStringLiteral("Start")};

TEST_F(PortalTyping, TypesLayoutCharactersAsKeysymsInOneSessionAskedForAtFirstUse) {
    // Building the typer must not ask for a session, since the user may be shown a prompt for it.
    EXPECT_TRUE(calls().isEmpty());
    type(QStringLiteral("Hi there!\n"));
    EXPECT_EQ(calls(), sessionSteps);
    const Keysyms enter{{XKB_KEY_Return, 1}, {XKB_KEY_Return, 0}};
    EXPECT_EQ(keysyms(), taps(QStringLiteral("Hi there!")) + enter);
    type(QStringLiteral("Again"));
    EXPECT_EQ(calls(), sessionSteps) << "the session is kept";
    EXPECT_EQ(keysyms(), taps(QStringLiteral("Again")));
    EXPECT_TRUE(clipboardTexts_.isEmpty());
}

TEST_F(PortalTyping, PastesWhatTheLayoutLacksAndRestoresTheUsersClipboard) {
    // The clipboard takes ownership of the mime data, so it is not deleted here. The second,
    // private format shows that more than plain text is restored.
    auto* mine = new QMimeData;
    mine->setText(QStringLiteral("the user's text"));
    mine->setData(QStringLiteral("application/x-parlo-test"), QByteArray("\x01\x02", 2));
    clipboard()->setMimeData(mine);
    // Setting the user's data was itself a change and was recorded; drop it so that only the
    // typer's changes are compared.
    clipboardTexts_.clear();

    type(QString::fromUtf8("Grüße — ✓ 日本"));
    // The text splits where typable and missing characters meet: "Gr", "üß", "e ", "—", " ", "✓",
    // " ", "日本". Neighbouring missing characters share one paste, which makes four.
    EXPECT_EQ(keysyms(), taps(QStringLiteral("Gr")) + paste() + taps(QStringLiteral("e ")) +
                             paste() + taps(QStringLiteral(" ")) + paste() +
                             taps(QStringLiteral(" ")) + paste());
    const QStringList pasted{QString::fromUtf8("üß"), QString::fromUtf8("—"),
                             QString::fromUtf8("✓"), QString::fromUtf8("日本")};
    // The user's text comes back once, after the last paste, not between pastes.
    EXPECT_EQ(clipboardTexts_, pasted + QStringList{QStringLiteral("the user's text")});
    const QMimeData* now = clipboard()->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), QStringLiteral("the user's text"));
    EXPECT_EQ(now->data(QStringLiteral("application/x-parlo-test")), QByteArray("\x01\x02", 2));
}

TEST_F(PortalTyping, PastesOnlyOnceTheDesktopHasAskedTheClipboardForItsFormats) {
    // As a compositor that bridges XWayland's clipboard does, a while after the change; the
    // keysyms the portal got by then are noted.
    Keysyms whenAsked;
    QObject::connect(clipboard(), &QClipboard::dataChanged, &watch_, [&] {
        // Skips other changes, such as the one that restores the clipboard.
        if (clipboard()->text() != QString::fromUtf8("✓"))
            return;
        QTimer::singleShot(150, &watch_, [&] {
            clipboard()->mimeData()->formats();
            // Taking the keysyms here splits the record in two: a paste pressed before the formats
            // were asked for would land in `whenAsked` beside the "a" and fail the first check.
            whenAsked = keysyms();
        });
    });
    type(QString::fromUtf8("a✓"));
    EXPECT_EQ(whenAsked, taps(QStringLiteral("a")));
    EXPECT_EQ(keysyms(), paste());
}

TEST_F(PortalTyping, PastesIntoATerminalWithControlShiftV) {
    type(QString::fromUtf8("ls ✓"), true);
    EXPECT_EQ(keysyms(), taps(QStringLiteral("ls ")) + paste(true));
    type(QString::fromUtf8("✓"));
    EXPECT_EQ(keysyms(), paste()) << "the next typing goes elsewhere unless told";
}

TEST_F(PortalTyping, ARefusedSessionFailsWithoutTypingAndTheNextTypingAsksAgain) {
    // A nonzero response refuses the Start call. It is not set back below, yet the second typing
    // succeeds, so it holds for one Start.
    portal_.control(QStringLiteral("SetStartResponse"), {1u});
    EXPECT_THROW(type(QStringLiteral("secret")), ParloCore::ServiceError);
    EXPECT_EQ(calls(), sessionSteps);
    EXPECT_TRUE(keysyms().empty());

    type(QStringLiteral("ok"));
    EXPECT_EQ(calls(), sessionSteps + sessionSteps);
    EXPECT_EQ(keysyms(), taps(QStringLiteral("ok")));
}

TEST_F(PortalTyping, ASessionTheDesktopClosedIsAskedForAgain) {
    type(QStringLiteral("a"));
    portal_.control(QStringLiteral("CloseSession"));
    // The typer learns of the closing through the event loop. Typing before that would still use
    // the old session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !typer_.session().started(); }, 3000));
    type(QStringLiteral("b"));
    EXPECT_EQ(calls(), sessionSteps + sessionSteps);
    // Nothing was taken in between, so the record spans both sessions.
    EXPECT_EQ(keysyms(), taps(QStringLiteral("ab")));
}

TEST_F(PortalTyping, UndoPressesBackspaceOncePerCharacter) {
    type(QStringLiteral("word"));
    // Drops the keysyms of "word" so that only the backspaces are compared.
    keysyms();
    undo(4);
    Keysyms expected;
    for (int i = 0; i < 4; ++i)
        expected = expected + Keysyms{{XKB_KEY_BackSpace, 1}, {XKB_KEY_BackSpace, 0}};
    EXPECT_EQ(keysyms(), expected);
}

} // namespace
} // namespace ParloTesting
