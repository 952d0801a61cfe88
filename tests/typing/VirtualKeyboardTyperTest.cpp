/*
 * Types through a real Wayland connection to a fake compositor and checks the requests that arrive
 * there. The fixture starts the compositor, points the environment at its socket and creates the
 * typer. A text then goes through prepare, typeChunk and finish, with catchUp between chunks, and
 * TypedText replays the recorded requests into the text a client would see. The replay covers the
 * whole history of the compositor, so results add up over several texts in one test. The
 * TextKeymap tests at the end need no compositor and look at the keymap text itself.
 */
#include "FakeKeyboardCompositor.h"
#include "fakes/ManualClock.h"
#include "support/AwaitTask.h"

#include "Parlo/platform/typer/wayland/TextKeymap.h"
#include "Parlo/platform/typer/wayland/VirtualKeyboardTyper.h"
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/dictation/SystemClock.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace ParloTesting {
namespace {

using namespace std::chrono_literals;
using Request = FakeKeyboardCompositor::Request;
using Parlo::VirtualKeyboardTyper;

// What a client of the compositor would make of the requests: each key press read through the
// keymap in force, Backspace deleting the code point before it.
class TypedText {
public:
    // The context has no include paths, so a keymap that relies on the system's XKB files fails to
    // compile here. Requests are replayed in order, since a key means what the latest keymap
    // before it says.
    explicit TypedText(const QList<Request>& requests) {
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
        xkb_keymap* keymap = nullptr;
        for (const Request& request : requests) {
            if (request.kind == Request::Kind::keymap) {
                if (keymap)
                    xkb_keymap_unref(keymap);
                keymap = xkb_keymap_new_from_string(context, request.keymap.constData(),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
                ++keymaps;
                // A keymap that does not compile leaves the pointer null, so the keys after it
                // count as unknown until the next good one.
                if (!keymap)
                    ++brokenKeymaps;
            } else if (request.kind == Request::Kind::key && request.down) {
                highestKey = std::max(highestKey, request.key);
                // Wayland key codes are 8 lower than XKB keycodes, hence the + 8. Just the first
                // level of the first layout is read, so a character that needed Shift would come
                // out wrong.
                type(keymap
                         ? xkb_keymap_key_get_syms_by_level(keymap, request.key + 8, 0, 0, &syms_)
                         : 0);
            }
        }
        if (keymap)
            xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }

    std::u32string text;
    int keymaps = 0;
    int brokenKeymaps = 0;
    int unknownKeys = 0;
    std::uint32_t highestKey = 0;

private:
    void type(int count) {
        if (count != 1) {
            ++unknownKeys;
            return;
        }
        const xkb_keysym_t sym = syms_[0];
        // Backspace and Return are handled before the conversion, because xkb_keysym_to_utf32
        // would turn them into U+0008 and a carriage return. Tab has no branch of its own and
        // comes out of the conversion as U+0009.
        if (sym == XKB_KEY_BackSpace) {
            if (!text.empty())
                text.pop_back();
        } else if (sym == XKB_KEY_Return) {
            text += U'\n';
        } else if (const auto codePoint = xkb_keysym_to_utf32(sym)) {
            text += char32_t(codePoint);
        } else {
            ++unknownKeys;
        }
    }

    // Points into the keymap and is set just before each call of type(), so it must not be read
    // once that keymap is released.
    const xkb_keysym_t* syms_ = nullptr;
};

std::u32string ucs4(const QString& text) {
    const auto points = text.toUcs4();
    return std::u32string(points.begin(), points.end());
}

class VirtualKeyboardTyping : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        // Wayland looks up socket names in this folder, so it must be set before the compositor
        // opens its socket. WAYLAND_DISPLAY can follow only when the compositor has a name, and
        // the typer comes last because it connects through both.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        compositor_ = std::make_unique<FakeKeyboardCompositor>(offersVirtualKeyboards());
        ASSERT_FALSE(compositor_->socketName().isEmpty());
        qputenv("WAYLAND_DISPLAY", compositor_->socketName());
        typer_ = std::make_unique<VirtualKeyboardTyper>(clock_);
    }
    void TearDown() override {
        // The client goes before its server, and the environment is cleared last.
        typer_.reset();
        compositor_.reset();
        qunsetenv("WAYLAND_DISPLAY");
    }
    // Called from SetUp, not from a constructor, so an override in a derived fixture takes effect.
    virtual bool offersVirtualKeyboards() const { return true; }

    // Types `text` the way the inserter does: prepared once, then in chunks of `chunk` code
    // points, each after a catch-up.
    void type(const QString& text, int chunk = 8) {
        run(typer_->prepare(text));
        const auto points = text.toUcs4();
        // Steps over code points, not UTF-16 units, so a surrogate pair is not cut. Eleven points
        // in chunks of 8 give 8 and then 3.
        for (qsizetype at = 0; at < points.size(); at += chunk) {
            catchUp();
            const auto length = std::min<qsizetype>(chunk, points.size() - at);
            run(typer_->typeChunk(QString::fromUcs4(
                reinterpret_cast<const char32_t*>(points.constData() + at), length)));
        }
        typer_->finish();
        // Lets the compositor take in the last chunk before a test reads its requests.
        catchUp();
    }
    void run(QCoro::Task<> task) { awaitOrThrow(task); }
    void catchUp() {
        // The typer is a parameter and not a capture: captures belong to the lambda object, while
        // parameters are kept in the coroutine's own frame.
        run([](VirtualKeyboardTyper& typer) -> QCoro::Task<> {
            co_await typer.catchUp();
        }(*typer_));
    }
    TypedText typed() const { return TypedText(compositor_->requests()); }

    // Members are destroyed in reverse order, so the typer goes before the clock it was given and
    // the compositor before the folder with its socket.
    QTemporaryDir runtime_;
    ParloCore::SystemClock clock_;
    std::unique_ptr<FakeKeyboardCompositor> compositor_;
    std::unique_ptr<VirtualKeyboardTyper> typer_;
};

TEST_F(VirtualKeyboardTyping, TypesExactTextWithOneKeymapPerText) {
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"accents, dash, check mark, CJK, emoji", QString::fromUtf8("Grüße — ✓ 日本 😀")},
        {"ascii", QStringLiteral("Hello, world! (1+2=3) ~`#$%^&*_-[]{}|\\;:'\"<>?/")},
        {"decomposed accents", QStringLiteral("Cre\u0300me bru\u0302le\u0301e")},
        {"CJK", QString::fromUtf8("日本語の入力、中文输入、한국어")},
        {"right to left", QString::fromUtf8("שלום עולם, مرحبا بالعالم")},
        {"emoji family", QString::fromUtf8("family 👨‍👩‍👧‍👦 here")},
        {"line breaks and tabs", QStringLiteral("one\ttwo\nthree")},
    };
    // One typer types all the cases, so the expected text grows from case to case, and the keymap
    // count must rise by exactly one for each.
    std::u32string expected;
    int keymaps = 0;
    for (const auto& c : cases) {
        type(c.text);
        expected += ucs4(c.text);
        const TypedText now = typed();
        EXPECT_EQ(now.text, expected) << c.name;
        EXPECT_EQ(now.keymaps, keymaps + 1) << c.name;
        EXPECT_EQ(now.brokenKeymaps, 0) << c.name;
        EXPECT_EQ(now.unknownKeys, 0) << c.name;
        keymaps = now.keymaps;
    }
    EXPECT_EQ(compositor_->keyboardsMade(), 1);
}

TEST_F(VirtualKeyboardTyping, ReusesAKeymapThatHoldsTheNextText) {
    // "notes" has the letters of "stone" and needs no new keymap. The "!" in "tones!" is new,
    // which makes the second one.
    type(QStringLiteral("stone"));
    type(QStringLiteral("notes"));
    type(QStringLiteral("tones!"));
    const TypedText now = typed();
    EXPECT_EQ(now.text, U"stonenotestones!");
    EXPECT_EQ(now.keymaps, 2);
}

// An X client under XWayland that falls behind reads earlier keys through the newest keymap.
TEST_F(VirtualKeyboardTyping, ANewKeymapKeepsTheKeysOfTheOneBefore) {
    type(QString::fromUtf8("Grüße"));
    type(QString::fromUtf8("日本 😀"));
    type(QStringLiteral("xyz"));
    const auto requests = compositor_->requests();
    const auto lastKeymap = std::find_if(requests.rbegin(), requests.rend(), [](const Request& r) {
        return r.kind == Request::Kind::keymap;
    });
    ASSERT_NE(lastKeymap, requests.rend());
    // Puts the newest keymap in front of the key requests of all three texts. The replay gives the
    // right text only if a key keeps its character when a later keymap adds more.
    QList<Request> readLate = {*lastKeymap};
    for (const Request& request : requests)
        if (request.kind == Request::Kind::key)
            readLate.append(request);
    EXPECT_EQ(TypedText(readLate).text, U"Grüße日本 😀xyz");
    EXPECT_EQ(typed().keymaps, 3);
}

TEST_F(VirtualKeyboardTyping, ClearsModifiersAndLetsTheKeymapSettleBeforeKeys) {
    constexpr auto dispatchJitter = std::chrono::milliseconds(5);
    type(QString::fromUtf8("Grüße"));
    type(QString::fromUtf8("日本"));
    // A keymap clears the flag and a modifiers request sets it again, so each key must have a
    // modifiers request between it and the latest keymap. Modifiers sent before the first keymap
    // do not count.
    std::optional<Request> keymap;
    bool clearedSinceKeymap = false;
    int keys = 0;
    for (const Request& request : compositor_->requests()) {
        if (request.kind == Request::Kind::keymap) {
            keymap = request;
            clearedSinceKeymap = false;
        } else if (request.kind == Request::Kind::modifiers) {
            EXPECT_EQ(std::vector<std::uint32_t>(request.modifiers, request.modifiers + 4),
                      std::vector<std::uint32_t>(4, 0));
            clearedSinceKeymap = keymap.has_value();
        } else {
            ++keys;
            ASSERT_TRUE(keymap.has_value());
            EXPECT_TRUE(clearedSinceKeymap) << "key " << keys;
            // Stamped when the compositor dispatches a request, which may be a few
            // milliseconds after it was sent when the machine is busy.
            EXPECT_GE(request.at - keymap->at + dispatchJitter, VirtualKeyboardTyper::keymapSettle)
                << "key " << keys;
        }
    }
    // "Grüße" and "日本" have 5 + 2 = 7 characters, each with a press and a release. This also shows
    // that the checks in the loop did run.
    EXPECT_EQ(keys, 2 * 7);
}

// Only an X client under XWayland needs time to take up a new keymap: keys for a native
// Wayland client follow the keymap at once. On a clock that moves only when told, the X client's
// keys wait until the settle time has passed.
TEST_F(VirtualKeyboardTyping, OnlyXClientsWaitForANewKeymap) {
    for (const bool native : {true, false}) {
        SCOPED_TRACE(native ? "native Wayland client" : "X client");
        // Starts a new compositor for each pass. With the old one typed() would return the text of
        // the first pass in front of the second.
        TearDown();
        SetUp();
        ParloTesting::ManualClock clock;
        VirtualKeyboardTyper typer(clock);
        typer.setNativeWaylandTarget(native);
        const QString text = QString::fromUtf8("Grüße");
        auto prepared = typer.prepare(text);
        // Preparing is done at once for both kinds of client; the wait for the keymap belongs to
        // typeChunk.
        ASSERT_TRUE(prepared.isReady());
        auto typing = typer.typeChunk(text);
        EXPECT_EQ(typing.isReady(), native);
        EXPECT_EQ(clock.sleeperCount(), native ? 0u : 1u);
        clock.advance(VirtualKeyboardTyper::keymapSettle);
        ASSERT_TRUE(typing.isReady());
        typer.finish();
        // Finished typing means that the requests were sent, not that they have arrived. There is
        // no catch-up here, so the test looks again every 5 ms, for up to 400 × 5 ms = 2 s.
        const auto arrived = [&] { return typed().text == ucs4(text); };
        for (int i = 0; i < 400 && !arrived(); ++i)
            QThread::msleep(5);
        EXPECT_EQ(typed().text, ucs4(text));
    }
}

TEST_F(VirtualKeyboardTyping, TextWithMoreCharactersThanAKeymapHolds) {
    QString text;
    // 300 different characters are more than one keymap can hold. The first 20 come again at the
    // end, after the switch, so the second keymap must have keys for them too.
    for (char16_t c = u'一'; c < u'一' + 300; ++c)
        text += QChar(c);
    text += text.left(20);
    type(text, 64);
    const TypedText now = typed();
    EXPECT_EQ(now.text, ucs4(text));
    EXPECT_EQ(now.keymaps, 2);
    EXPECT_LE(now.highestKey, 255u - 8u) << "X clients see keycodes up to 255 only";
    // The second keymap replaces one that typed keys: those had time to be read first.
    const auto requests = compositor_->requests();
    std::optional<Request> lastKey;
    int keymapsSeen = 0;
    for (const Request& request : requests) {
        if (request.kind == Request::Kind::key)
            lastKey = request;
        // The counter goes up just for keymap requests, since && skips it for others. At the
        // second keymap, lastKey is the last key event sent under the first.
        if (request.kind == Request::Kind::keymap && ++keymapsSeen == 2) {
            ASSERT_TRUE(lastKey.has_value());
            EXPECT_GE(request.at - lastKey->at, VirtualKeyboardTyper::keymapSettle);
        }
    }
}

TEST_F(VirtualKeyboardTyping, BackspaceDeletesWhatWasTyped) {
    type(QString::fromUtf8("Grüße 😀"));
    // An empty text prepares for Backspace alone. Three presses take the emoji, the space and the
    // "e", as the emoji is one code point in the replay.
    run(typer_->prepare(QString()));
    run(typer_->pressBackspace(3));
    typer_->finish();
    catchUp();
    const TypedText now = typed();
    EXPECT_EQ(now.text, U"Grüß");
    EXPECT_EQ(now.keymaps, 1) << "the text's keymap has Backspace";
}

TEST_F(VirtualKeyboardTyping, BackspaceWithoutAnyTextBefore) {
    run(typer_->prepare(QString()));
    run(typer_->pressBackspace(1));
    catchUp();
    const TypedText now = typed();
    EXPECT_EQ(now.keymaps, 1);
    EXPECT_EQ(now.unknownKeys, 0);
    EXPECT_FALSE(typer_->modifierHeld());
    // No value at all, which is not the same as a count of zero.
    EXPECT_FALSE(typer_->otherKeyPresses().has_value());
}

TEST(TextKeymap, GivesEveryCharacterAKeyUpToItsCapacity) {
    // 0x1000000 plus the code point is how X writes a Unicode character as a keysym. 400 of them
    // are more than the capacity.
    std::vector<unsigned long> keysyms;
    for (unsigned long c = 0x4e00; c < 0x4e00 + 400; ++c)
        keysyms.push_back(0x1000000 + c);
    const auto keymap = Parlo::TextKeymap::forKeysyms(keysyms);
    EXPECT_TRUE(keymap.keyFor(0xff08).has_value()) << "Backspace";
    // Backspace takes one of the keys, so the last character with a key is at index capacity - 2
    // and the next gets none. That last key is 255 - 8 = 247, the highest an X client can see.
    EXPECT_TRUE(keymap.keyFor(keysyms[Parlo::TextKeymap::capacity - 2]).has_value());
    EXPECT_FALSE(keymap.keyFor(keysyms[Parlo::TextKeymap::capacity - 1]).has_value());
    EXPECT_EQ(*keymap.keyFor(keysyms[Parlo::TextKeymap::capacity - 2]), 255u - 8u);
    // The closing NUL is part of the byte array, so it counts in its size.
    EXPECT_TRUE(keymap.text().endsWith('\0'));
}

// The keymap as an X server under XWayland gets it: the compositor reads it with xkbcommon and
// passes on its own rewriting, which XWayland compiles with xkbcomp. The server takes the result
// only when it has every part it needs, among them virtual modifiers and a compatibility map;
// otherwise it falls back to its default layout and X clients type that layout's characters.
// Qt, which reads the server's keymap back with xkbcommon-x11, types nothing unless the canonical
// types have levels and there is an indicator.
TEST(TextKeymap, KeepsEveryPartAnXServerNeedsThroughTheCompositor) {
    const QString xkbcomp = QStandardPaths::findExecutable(QStringLiteral("xkbcomp"));
    if (xkbcomp.isEmpty())
        GTEST_SKIP() << "xkbcomp is not installed";
    // Two Latin-1 characters, whose keysym equals the code point, and three with the Unicode
    // offset: a dash, a CJK character and an emoji.
    const auto keymap = Parlo::TextKeymap::forKeysyms({'G', 0xfc, 0x1002014, 0x100672c, 0x101f600});
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    xkb_keymap* compiled = xkb_keymap_new_from_string(
        context, keymap.text().constData(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(compiled, nullptr);
    char* rewritten = xkb_keymap_get_as_string(compiled, XKB_KEYMAP_FORMAT_TEXT_V1);
    const QByteArray passedOn(rewritten);
    // xkbcommon hands over this string to the caller to free. The QByteArray has its own copy by
    // now.
    free(rewritten);
    xkb_keymap_unref(compiled);
    xkb_context_unref(context);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString xkm = folder.filePath(QStringLiteral("keymap.xkm"));
    QProcess toXkm;
    toXkm.start(xkbcomp, {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-xkm"),
                          QStringLiteral("-"), xkm});
    toXkm.write(passedOn);
    // xkbcomp reads the keymap from standard input and needs its end to finish. Without this the
    // wait below would run into its 10 s limit.
    toXkm.closeWriteChannel();
    ASSERT_TRUE(toXkm.waitForFinished(10000));
    ASSERT_EQ(toXkm.exitCode(), 0) << toXkm.readAllStandardError().toStdString();
    QProcess back;
    // Turns the binary keymap back into text, which shows what the first run kept.
    back.start(xkbcomp, {QStringLiteral("-xkb"), xkm, QStringLiteral("-")});
    ASSERT_TRUE(back.waitForFinished(10000));
    const QString server = QString::fromUtf8(back.readAllStandardOutput());
    EXPECT_EQ(back.exitCode(), 0) << back.readAllStandardError().toStdString();
    // Cuts from the section's name to the next line that begins with "};". A missing section gives
    // an empty string, so the contains() checks on it fail.
    const auto section = [&server](const QString& name) {
        const qsizetype at = server.indexOf(name);
        return at < 0 ? QString() : server.mid(at, server.indexOf(QStringLiteral("\n};"), at) - at);
    };
    EXPECT_TRUE(section(QStringLiteral("xkb_types")).contains(QStringLiteral("virtual_modifiers")))
        << server.toStdString();
    EXPECT_TRUE(section(QStringLiteral("xkb_compatibility")).contains(QStringLiteral("interpret")))
        << server.toStdString();
    // What X clients that read the server's keymap through xkbcommon-x11 (Qt) insist on.
    for (const char* type : {"\"TWO_LEVEL\"", "\"ALPHABETIC\"", "\"KEYPAD\""})
        EXPECT_TRUE(section(QStringLiteral("xkb_types")).contains(QLatin1String(type))) << type;
    EXPECT_TRUE(section(QStringLiteral("xkb_compatibility")).contains(QStringLiteral("indicator")))
        << server.toStdString();
    EXPECT_TRUE(section(QStringLiteral("xkb_symbols")).contains(QStringLiteral("U0001F600")))
        << server.toStdString();
}

class VirtualKeyboardRefused : public VirtualKeyboardTyping {
protected:
    bool offersVirtualKeyboards() const override { return false; }
};

TEST_F(VirtualKeyboardRefused, TypingFailsWithAClearError) {
    // awaitOrThrow passes the task's exception on to the test. Backspace must fail in the same way
    // after prepare has already failed, and no keyboard may have been made.
    EXPECT_THROW(run(typer_->prepare(QStringLiteral("text"))), ParloCore::ServiceError);
    EXPECT_THROW(run(typer_->pressBackspace(1)), ParloCore::ServiceError);
    EXPECT_EQ(compositor_->keyboardsMade(), 0);
}

} // namespace
} // namespace ParloTesting
