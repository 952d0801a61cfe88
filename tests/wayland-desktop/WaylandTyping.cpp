/*
 * Drives a KeyTyper through its steps in a fixed order: prepare, send keys, finish, then catch up.
 * Coroutines hold these sequences, and plain functions hand them to awaitOrThrow() so that
 * ordinary test code can call them.
 */
#include "WaylandTyping.h"

#include "support/AwaitTask.h"

#include "Parlo/platform/typer/KeyTyper.h"
#include "Parlo/typing/TypingChunks.h"

namespace ParloTesting {

namespace {

// `text` is taken by value so that the coroutine owns it across suspensions; `typer` is a
// reference and must outlive the task. The whole text is prepared before the first chunk, and each
// chunk waits for catchUp().
QCoro::Task<> typeChunks(Parlo::KeyTyper& typer, QString text) {
    co_await typer.prepare(text);
    for (const QString& chunk : Parlo::TypingChunks::split(text)) {
        co_await typer.catchUp();
        co_await typer.typeChunk(chunk);
    }
    typer.finish();
    co_await typer.catchUp();
}

QCoro::Task<> pressBackspaces(Parlo::KeyTyper& typer, int count) {
    // Nothing is typed here, so the typer is prepared for an empty text.
    co_await typer.prepare(QString());
    co_await typer.pressBackspace(count);
    typer.finish();
    co_await typer.catchUp();
}

} // namespace

const std::vector<WaylandTyping::Sample>& WaylandTyping::samples() {
    static const std::vector<Sample> all = {
        {"accents, dash, check mark, CJK, emoji", QString::fromUtf8("Grüße — ✓ 日本 😀")},
        {"ascii", QStringLiteral("Hello, world! (1+2=3) ~`#$%^&*_-[]{}|\\;:'\"<>?/")},
        {"composed accents", QString::fromUtf8("Crème brûlée à Noël, façade, Ærøskøbing")},
        {"decomposed accents", QStringLiteral("Cre\u0300me bru\u0302le\u0301e")},
        {"CJK", QString::fromUtf8("日本語の入力、中文输入、한국어")},
        {"right to left", QString::fromUtf8("שלום עולם, مرحبا بالعالم")},
        {"emoji family", QString::fromUtf8("family 👨‍👩‍👧‍👦 here")},
        {"missing from the layout", QString::fromUtf8("ŧ ŋ Ω ∑ ♞ ☃ ₿ ⅞ ẞ ǅ")},
        {"line breaks", QStringLiteral("first line\nsecond line\n")},
    };
    return all;
}

void WaylandTyping::type(Parlo::KeyTyper& typer, const QString& text) {
    auto task = typeChunks(typer, text);
    awaitOrThrow(task);
}

void WaylandTyping::undo(Parlo::KeyTyper& typer, const QString& text) {
    // QString::size() would not do as the count: the first sample has 14 characters but 15 UTF-16
    // units, because the emoji takes two.
    auto task = pressBackspaces(typer, int(Parlo::TypingChunks::characterCount(text)));
    awaitOrThrow(task);
}

} // namespace ParloTesting
