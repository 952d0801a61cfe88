#include "MutterDesktop.h"
#include "keyboard/FakePortal.h"
#include "keyboard/TyperRuns.h"
#include "support/AwaitTask.h"

#include "bench/BenchError.h"
#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"

#include "Parlo/platform/typer/TyperFactory.h"
#include "Parlo/platform/typer/portal/RemoteDesktopTyper.h"
#include "Parlo/platform/x11/X11Display.h"
#include "Parlo/typing/TypingChunks.h"
#include "ParloCore/dictation/SystemClock.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <xkbcommon/xkbcommon.h>

namespace {

using ParloTesting::MutterDesktop;
using ParloTesting::TyperRuns;

constexpr int arrivalTimeoutMs = 10000;
const QString secondFormat = QStringLiteral("application/x-parlo-check");

MutterDesktop* desktop = nullptr;
// Why there is no desktop: mutter is not installed (the tests skip), or it did not start (they
// fail, since a machine with mutter must run them).
QString unavailable;
bool startFailed = false;

// The portal typer, as the factory makes it, typing into a native Wayland GTK window on mutter
// through a stand-in portal that hands every keysym on to mutter's own RemoteDesktop service; the
// layout is read from mutter's XWayland, and the clipboard the typer borrows is XWayland's, which
// mutter shares with Wayland applications.
class GnomeTyping : public testing::Test {
protected:
    void SetUp() override {
        if (!desktop && startFailed)
            FAIL() << unavailable.toStdString();
        if (!desktop)
            GTEST_SKIP() << unavailable.toStdString();
        portal_.emplace(QVariantMap{{QStringLiteral("forward_to_mutter"), true}},
                        QStringLiteral(FAKE_REMOTE_DESKTOP_TEMPLATE));
        ASSERT_TRUE(portal_->running());
        typer_ = Parlo::makeTyper(Parlo::TyperBackend::remoteDesktop, display_,
                                  QDBusConnection::sessionBus(), clock_);
        target_ = desktop->startTextTarget(false);
    }
    void TearDown() override {
        typer_.reset();
        portal_.reset();
    }

    // The target's text once it equals `expected`, or as it is after a while.
    QString arrived(const QString& expected) const {
        if (readText_)
            return MutterDesktop::waitForText(readText_, expected, arrivalTimeoutMs);
        return desktop->waitForText(target_, expected, arrivalTimeoutMs);
    }
    // The keysyms the portal got since the last call, pressed ones only.
    std::vector<int> pressedKeysyms() {
        std::vector<int> pressed;
        for (const auto& [keysym, state] : portal_->takeKeysyms())
            if (state)
                pressed.push_back(keysym);
        return pressed;
    }
    // What a Wayland application gets from the clipboard in `format`.
    QByteArray pastedByWayland(const QString& format) const {
        const auto result =
            desktop->runInSession({QStringLiteral("wl-paste"), QStringLiteral("--no-newline"),
                                   QStringLiteral("--type"), format});
        return result.standardOutput;
    }

    // With the user's clipboard in two formats: types a text of which the layout has only some
    // characters, checks that it arrived and that Wayland applications get the user's clipboard
    // back, then takes the text back as undo does.
    void typeUnicodeAndUndo() {
        auto* users = new QMimeData;
        users->setText(QStringLiteral("the user's clipboard"));
        users->setData(secondFormat, "second format");
        QGuiApplication::clipboard()->setMimeData(users);
        const QString kept = QStringLiteral("Kept ");
        TyperRuns::type(*typer_, kept);
        const QString unicode = QString::fromUtf8("Grüße — ✓ 日本");
        QElapsedTimer typing;
        typing.start();
        TyperRuns::type(*typer_, unicode);
        // Four pastes, each waiting until the application has read the text: what the
        // toolkit needs between Ctrl+V and reading the clipboard.
        RecordProperty("typing_with_four_pastes_ms", int(typing.elapsed()));
        EXPECT_EQ(arrived(kept + unicode).toStdString(), (kept + unicode).toStdString());
        EXPECT_EQ(pastedByWayland(QStringLiteral("text/plain")), "the user's clipboard");
        EXPECT_EQ(pastedByWayland(secondFormat), "second format");

        TyperRuns::pressBackspaces(*typer_, int(Parlo::TypingChunks::characterCount(unicode)));
        EXPECT_EQ(arrived(kept).toStdString(), kept.toStdString());
    }

    ParloCore::SystemClock clock_;
    Parlo::X11Display display_;
    std::optional<ParloTesting::FakePortal> portal_;
    std::unique_ptr<Parlo::KeyTyper> typer_;
    MutterDesktop::Target target_;
    // Reads a target other than target_.
    std::function<QString()> readText_;
};

TEST_F(GnomeTyping, LayoutCharactersArriveAsKeysymsWithoutShiftOrPaste) {
    const QString text = QStringLiteral("Hello, World!");
    TyperRuns::type(*typer_, text);
    EXPECT_EQ(arrived(text).toStdString(), text.toStdString());
    for (const int keysym : pressedKeysyms())
        EXPECT_TRUE(keysym != XKB_KEY_Shift_L && keysym != XKB_KEY_Control_L)
            << "keysym " << std::hex << keysym;
}

TEST_F(GnomeTyping, MutterDropsKeysymsTheLayoutLacks) {
    TyperRuns::type(*typer_, QStringLiteral("<"));
    auto& session = static_cast<Parlo::RemoteDesktopTyper&>(*typer_).session();
    for (const char32_t offLayout : {U'ü', U'—', U'✓', U'日'}) {
        const auto keysym = xkb_utf32_to_keysym(offLayout);
        session.sendKeysym(keysym, true);
        session.sendKeysym(keysym, false);
    }
    session.sendKeysym(XKB_KEY_greater, true);
    session.sendKeysym(XKB_KEY_greater, false);
    auto confirmed = session.confirmKeysyms();
    awaitOrThrow(confirmed);
    EXPECT_EQ(arrived(QStringLiteral("<>")).toStdString(), "<>");
}

TEST_F(GnomeTyping, PastesWhatTheLayoutLacksRestoresTheClipboardAndUndoes) {
    typeUnicodeAndUndo();
}

TEST_F(GnomeTyping, TheSameIntoGtkUnderXWayland) {
    target_ = desktop->startTextTarget(true);
    typeUnicodeAndUndo();
}

TEST_F(GnomeTyping, TheSameIntoQtUnderXWayland) {
    ParloBench::BenchTarget qt(*desktop);
    ParloBench::waitUntil(
        [&] {
            qt.focus(QStringLiteral("line"));
            const auto report = qt.report();
            return report.active && report.focus == QLatin1String("line");
        },
        arrivalTimeoutMs, QStringLiteral("the Qt target's line to have focus"));
    readText_ = [&] { return qt.field(QStringLiteral("line")).text; };
    typeUnicodeAndUndo();
}

TEST_F(GnomeTyping, LongAsciiTextArrivesIntact) {
    QString text;
    while (text.size() < 200)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog, 0123456789. ");
    text.truncate(200);
    TyperRuns::pressBackspaces(*typer_, 0); // the session starts outside the measured time
    QElapsedTimer typing;
    typing.start();
    TyperRuns::type(*typer_, text);
    EXPECT_EQ(arrived(text).toStdString(), text.toStdString());
    // Until the whole text was in the window.
    RecordProperty("characters_per_second", int(text.size() * 1000 / qMax(1, typing.elapsed())));
}

} // namespace

// The desktop starts before the GUI application, which connects to mutter's XWayland and session
// bus: the layout and the clipboard the typer uses are mutter's.
int main(int argc, char* argv[]) {
    unavailable = MutterDesktop::unavailableReason();
    std::unique_ptr<MutterDesktop> session;
    if (unavailable.isEmpty()) {
        try {
            session = std::make_unique<MutterDesktop>();
            session->applyToThisProcess();
            desktop = session.get();
            qputenv("QT_QPA_PLATFORM", "xcb");
        } catch (const ParloBench::BenchError& error) {
            unavailable =
                QStringLiteral("mutter did not start: ") + QString::fromStdString(error.what());
            startFailed = true;
        }
    }
    int result = 0;
    {
        // Gone before mutter stops.
        QGuiApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
