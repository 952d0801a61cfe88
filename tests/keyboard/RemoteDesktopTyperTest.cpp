/*
 * Types through the RemoteDesktop portal typer and checks two records side by side: the keysyms
 * that reached the fake portal and the texts that passed over the application's clipboard. A timer
 * drains the portal's keysyms into the fixture, and a Ctrl+V seen there schedules a clipboard read
 * that plays the pasting application. Typing, polling and reading meet on the event loop, so
 * delays in the tests decide who gets to the clipboard first. The tests cover session set-up and
 * renewal, pasting, giving the user's clipboard back, and the reasons for stopping early.
 */
#include "FakePortal.h"
#include "TyperRuns.h"

#include "Parlo/platform/typer/TypingStopped.h"
#include "Parlo/platform/typer/portal/ClipboardOffer.h"
#include "Parlo/platform/typer/portal/RemoteDesktopTyper.h"
#include "Parlo/platform/typer/portal/SavedClipboard.h"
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
    // For printable ASCII the keysym equals the character code, so "H" becomes {0x48, 1}, {0x48,
    // 0}. That does not hold for a newline, which tests spell out as Return.
    Keysyms keys;
    for (const QChar c : ascii) {
        keys.emplace_back(c.unicode(), 1);
        keys.emplace_back(c.unicode(), 0);
    }
    return keys;
}

// The chord expected for one paste, with modifiers released in reverse order. In a terminal it is
// Control, Shift and a capital V, because the portal is sent the keysym that Shift produces.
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

Keysyms operator+(Keysyms a, const Keysyms& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The portal typer against the fake RemoteDesktop portal on the test's private session bus; the
// layout has printable ASCII only. The pasting application reads the clipboard `readDelay`
// after each Ctrl+V reached the portal.
class PortalTyping : public testing::Test {
protected:
    // The clipboard is emptied before the listener is connected, so that clearing it is not
    // recorded as a change made by the typer.
    void SetUp() override {
        ASSERT_TRUE(portal_.running());
        clipboard()->clear();
        QObject::connect(clipboard(), &QClipboard::dataChanged, &watch_,
                         [this] { clipboardTexts_.append(clipboard()->text()); });
        QObject::connect(&poll_, &QTimer::timeout, &watch_, [this] { takeKeysyms(); });
        poll_.start(2);
    }
    // The clipboard belongs to the application and outlives the fixture. This also cuts the
    // listeners that tests add with watch_ as context, whose lambdas refer to locals of a finished
    // test body.
    void TearDown() override { QObject::disconnect(clipboard(), nullptr, &watch_, nullptr); }

    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }

    void type(const QString& text, bool terminal = false) {
        typer_.setTerminalTarget(terminal);
        TyperRuns::type(typer_, text);
    }
    void undo(int count) { TyperRuns::pressBackspaces(typer_, count); }
    // The portal's list of calls grows over the whole test, so a second session shows up as the
    // same steps twice.
    QStringList calls() {
        return portal_.control(QStringLiteral("Calls")).arguments()[0].toStringList();
    }
    // Drains the portal first, since the timer may not have fired since the last key, then empties
    // the record. Each call therefore returns just the keys since the call before.
    Keysyms keysyms() {
        takeKeysyms();
        return std::exchange(keysyms_, {});
    }
    // Control's state is kept in a member because its press and the V may arrive in different
    // polls. Only the press of V starts a read; counting its release too would record every paste
    // twice.
    void takeKeysyms() {
        for (const auto& key : portal_.takeKeysyms()) {
            keysyms_.push_back(key);
            if (key.first == XKB_KEY_Control_L)
                control_ = key.second != 0;
            if (control_ && key.second && (key.first == XKB_KEY_v || key.first == XKB_KEY_V))
                QTimer::singleShot(readDelay, &watch_, [this] {
                    // The text is taken when the delay has passed, not when the keys arrive. A
                    // typer that replaced or restored the clipboard too early would show up here
                    // as the wrong text.
                    pasted_.append(clipboard()->text());
                    if (afterRead_)
                        afterRead_();
                });
        }
    }

    // Like type(), but hands back why and where typing stopped, or nothing when the whole text
    // went in.
    std::optional<Parlo::TypingStopped> stopOf(const QString& text) {
        typer_.setTerminalTarget(false);
        return ParloTesting::TyperRuns::stopOf(typer_, text);
    }
    // The record is cleared afterwards because setting the clipboard here is itself a change that
    // the listener notes.
    void setUsersClipboard(const QString& text) {
        clipboard()->setText(text);
        clipboardTexts_.clear();
    }

    std::chrono::milliseconds readDelay{30};
    QStringList pasted_;
    std::function<void()> afterRead_;

    // Members are built in this order and destroyed in reverse, so the portal and the clock are
    // there before the typer and outlast it.
    FakePortal portal_{{}, QStringLiteral(FAKE_REMOTE_DESKTOP_TEMPLATE)};
    ParloCore::SystemClock clock_;
    // The inner function answers whether the layout has a keysym. "a" (0x61) lies in the range and
    // is typed as a key; "é" (0xe9) lies outside and has to be pasted.
    Parlo::RemoteDesktopTyper typer_{
        QDBusConnection::sessionBus(),
        [] { return [](unsigned long keysym) { return keysym >= 0x20 && keysym <= 0x7e; }; },
        clock_};
    // Context for connections and single-shot timers: once it is destroyed, a read still pending
    // is dropped instead of running on a dead fixture.
    QObject watch_;
    QTimer poll_;
    Keysyms keysyms_;
    bool control_ = false;
    // The clipboard's text after each change since the last clear. An empty list means the typer
    // left the clipboard alone.
    QStringList clipboardTexts_;
};

const QStringList sessionSteps{QStringLiteral("CreateSession"), QStringLiteral("SelectDevices"),
                               QStringLiteral("Start")};

TEST_F(PortalTyping, TypesLayoutCharactersAsKeysymsInOneSessionAskedForAtFirstUse) {
    // Constructing the typer must not ask the portal for anything; the session is requested by the
    // first typing.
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
    auto* mine = new QMimeData;
    mine->setText(QStringLiteral("the user's text"));
    // A second format besides the text, so that giving back the text alone would fail the test.
    // The clipboard takes ownership of the QMimeData.
    mine->setData(QStringLiteral("application/x-parlo-test"), QByteArray("\x01\x02", 2));
    clipboard()->setMimeData(mine);
    clipboardTexts_.clear();

    type(QString::fromUtf8("Grüße — ✓ 日本"));
    // Neighbouring characters that the layout lacks share one paste: "üß" and "日本" are one chord
    // each, while the spaces between pastes still go as keys.
    EXPECT_EQ(keysyms(), taps(QStringLiteral("Gr")) + paste() + taps(QStringLiteral("e ")) +
                             paste() + taps(QStringLiteral(" ")) + paste() +
                             taps(QStringLiteral(" ")) + paste());
    const QStringList pasted{QString::fromUtf8("üß"), QString::fromUtf8("—"),
                             QString::fromUtf8("✓"), QString::fromUtf8("日本")};
    EXPECT_EQ(pasted_, pasted);
    // The user's text appears once, at the end: the clipboard is not handed back between pastes.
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
        if (clipboard()->text() != QString::fromUtf8("✓"))
            return;
        QTimer::singleShot(150, &watch_, [&] {
            clipboard()->mimeData()->formats();
            // Reading the keysyms also empties the record, so the check after typing sees only
            // what came after the formats were asked for.
            whenAsked = keysyms();
        });
    });
    type(QString::fromUtf8("a✓"));
    EXPECT_EQ(whenAsked, taps(QStringLiteral("a")));
    EXPECT_EQ(keysyms(), paste());
}

TEST_F(PortalTyping, TheDesktopsOwnCopyOfTheTextIsNotTakenForThePaste) {
    // As mutter does: it asks for the formats of each new clipboard, then reads its text to keep
    // a copy; under load that read comes late, here after the first paste later than the keys
    // would go. The application reads the clipboard only after that.
    setUsersClipboard(QStringLiteral("old"));
    // Longer than the slowest copy below, which comes 10 + 150 = 160 ms after a change. If that
    // copy were taken for the application's read, the clipboard would move on and the read at 250
    // ms would find a later text.
    readDelay = std::chrono::milliseconds(250);
    int offers = 0;
    QObject::connect(clipboard(), &QClipboard::dataChanged, &watch_, [&] {
        if (clipboard()->text() == QStringLiteral("old"))
            return;
        const int copyAfterMs = offers++ == 0 ? 20 : 150;
        // The delay is captured by value, as the local is gone when the timer fires; the counter
        // is captured by reference and lives until the test ends.
        QTimer::singleShot(10, &watch_, [&, copyAfterMs] {
            clipboard()->mimeData()->formats();
            QTimer::singleShot(copyAfterMs, &watch_, [] { clipboard()->text(); });
        });
    });
    type(QString::fromUtf8("a✓b日c—"));
    EXPECT_EQ(pasted_, (QStringList{QString::fromUtf8("✓"), QString::fromUtf8("日"),
                                    QString::fromUtf8("—")}));
    EXPECT_EQ(clipboard()->text(), QStringLiteral("old"));
}

TEST_F(PortalTyping, APasteWaitsForTheApplicationToReadTheTextAndCarriesTheManagersHint) {
    setUsersClipboard(QStringLiteral("old"));
    readDelay = std::chrono::milliseconds(400);
    QList<QByteArray> hints;
    // One entry per change of the clipboard: two pasted texts, then the user's own text coming
    // back.
    QObject::connect(clipboard(), &QClipboard::dataChanged, &watch_, [&] {
        hints.append(clipboard()->mimeData()->data(
            QString::fromLatin1(Parlo::ClipboardOffer::managerHintFormat)));
    });
    type(QString::fromUtf8("é a ü"));
    EXPECT_EQ(pasted_, (QStringList{QString::fromUtf8("é"), QString::fromUtf8("ü")}))
        << "an application that reads late still gets the dictation";
    EXPECT_EQ(clipboard()->text(), QStringLiteral("old"));
    EXPECT_EQ(hints, (QList<QByteArray>{"secret", "secret", {}}))
        << "the user's own clipboard comes back without the hint";
}

TEST_F(PortalTyping, TheClipboardIsPastedAndGivenBackOnlyWhileItHoldsParlosText) {
    const QString users = QStringLiteral("the user's clipboard");
    const QString newCopy = QStringLiteral("NEW-COPY-BY-USER");
    // A row without a typed value expects the whole text to go in. Otherwise it holds the part
    // that was in before the stop, pasted characters included.
    struct Case {
        const char* name;
        QString text;
        // When the user copies: this long after Parlo's first text went on the clipboard, or
        // (when negative) as soon as the application has read it.
        int afterOfferMs;
        std::optional<QString> typed;
        QStringList pasted;
        Keysyms keys;
    };
    // In the first row the copy lands before any Ctrl+V, so only "a" is in. In the second, "é a "
    // is in when the next "é" would need the clipboard. In the third nothing is left to paste, so
    // typing finishes and just the giving back is skipped.
    const Case cases[] = {
        {"while the desktop takes the text up",
         QString::fromUtf8("aé"),
         50,
         QStringLiteral("a"),
         {},
         taps(QStringLiteral("a"))},
        {"between two pastes",
         QString::fromUtf8("é a é"),
         -1,
         QString::fromUtf8("é a "),
         {QString::fromUtf8("é")},
         paste() + taps(QStringLiteral(" a "))},
        {"after the last paste",
         QString::fromUtf8("é a"),
         -1,
         std::nullopt,
         {QString::fromUtf8("é")},
         paste() + taps(QStringLiteral(" a"))},
    };
    for (const Case& each : cases) {
        setUsersClipboard(users);
        pasted_.clear();
        bool offered = false;
        // Context for this row's listener and timer; its end at the close of the loop body keeps a
        // late copy out of the next row.
        QObject copying;
        const auto copy = [&] { clipboard()->setText(newCopy); };
        if (each.afterOfferMs >= 0) {
            QObject::connect(clipboard(), &QClipboard::dataChanged, &copying, [&] {
                // Only the first foreign text starts the copy. Without the flag, the user's new
                // copy would itself count as a change and schedule another one, without end.
                if (!offered && clipboard()->text() != users) {
                    offered = true;
                    QTimer::singleShot(each.afterOfferMs, &copying, copy);
                }
            });
        } else {
            afterRead_ = [&] {
                afterRead_ = nullptr;
                copy();
            };
        }
        const auto stopped = stopOf(each.text);
        EXPECT_EQ(stopped.has_value(), each.typed.has_value()) << each.name;
        if (stopped && each.typed) {
            EXPECT_EQ(stopped->typed(), *each.typed) << each.name;
            EXPECT_EQ(stopped->reason(), ParloCore::InsertionStop::clipboardTaken) << each.name;
        }
        EXPECT_EQ(keysyms(), each.keys) << each.name;
        EXPECT_EQ(pasted_, each.pasted) << each.name;
        EXPECT_EQ(clipboard()->text(), newCopy) << each.name << ": the newer copy stays";
    }
}

TEST_F(PortalTyping, PastingStopsWhereThePasteCheckSaysSo) {
    setUsersClipboard(QStringLiteral("old"));
    int checks = 0;
    // The second call comes before the second paste. For "é a é a" that leaves "é a " typed, and
    // the " a" after the refused character is not sent either.
    typer_.setPasteCheck([&]() -> std::optional<ParloCore::InsertionStop> {
        if (++checks == 2)
            return ParloCore::InsertionStop::focusMoved;
        return std::nullopt;
    });
    const auto stopped = stopOf(QString::fromUtf8("é a é a"));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->typed(), QString::fromUtf8("é a "));
    EXPECT_EQ(stopped->reason(), ParloCore::InsertionStop::focusMoved);
    EXPECT_EQ(keysyms(), paste() + taps(QStringLiteral(" a ")));
    EXPECT_EQ(pasted_, QStringList{QString::fromUtf8("é")});
    // The clipboard still held the typer's text when it stopped, so the user's text is put back,
    // unlike in the rows where the user had copied anew.
    EXPECT_EQ(clipboard()->text(), QStringLiteral("old"));
}

TEST_F(PortalTyping, AClipboardTooLargeToKeepIsNotBorrowed) {
    auto* huge = new QMimeData;
    // One byte over the limit. Characters the layout has still go in, and typing stops at "é", the
    // first that needs the clipboard.
    huge->setData(QStringLiteral("application/x-parlo-huge"),
                  QByteArray(Parlo::SavedClipboard::byteLimit + 1, 'x'));
    clipboard()->setMimeData(huge);
    clipboardTexts_.clear();
    const auto stopped = stopOf(QString::fromUtf8("ab é"));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->typed(), QStringLiteral("ab "));
    EXPECT_EQ(stopped->reason(), ParloCore::InsertionStop::clipboardUnsaved);
    EXPECT_EQ(keysyms(), taps(QStringLiteral("ab ")));
    // No change at all was seen: the clipboard was not replaced even for a moment.
    EXPECT_TRUE(clipboardTexts_.isEmpty());
    EXPECT_EQ(clipboard()->mimeData()->data(QStringLiteral("application/x-parlo-huge")).size(),
              Parlo::SavedClipboard::byteLimit + 1);
}

TEST_F(PortalTyping, PastesIntoATerminalWithControlShiftV) {
    type(QString::fromUtf8("ls ✓"), true);
    EXPECT_EQ(keysyms(), taps(QStringLiteral("ls ")) + paste(true));
    type(QString::fromUtf8("✓"));
    EXPECT_EQ(keysyms(), paste()) << "the next typing goes elsewhere unless told";
}

TEST_F(PortalTyping, ARefusedSessionFailsWithoutTypingAndTheNextTypingAsksAgain) {
    // The refusal holds for one Start only, as the second typing below succeeds without setting it
    // back.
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
    // Waits for the typer to notice the closing through the event loop; typing sooner could still
    // find the old session marked as started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !typer_.session().started(); }, 3000));
    type(QStringLiteral("b"));
    EXPECT_EQ(calls(), sessionSteps + sessionSteps);
    // The record was not read after the first typing, so the keys of both sessions are in it.
    EXPECT_EQ(keysyms(), taps(QStringLiteral("ab")));
}

TEST_F(PortalTyping, UndoPressesBackspaceOncePerCharacter) {
    type(QStringLiteral("word"));
    // Drops the keys of "word", leaving only the backspaces to compare.
    keysyms();
    undo(4);
    Keysyms expected;
    for (int i = 0; i < 4; ++i)
        expected = expected + Keysyms{{XKB_KEY_BackSpace, 1}, {XKB_KEY_BackSpace, 0}};
    EXPECT_EQ(keysyms(), expected);
}

} // namespace
} // namespace ParloTesting
