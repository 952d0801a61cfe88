#pragma once

#include "support/AwaitTask.h"

#include "Parlo/platform/typer/KeyTyper.h"
#include "Parlo/platform/typer/TypingStopped.h"
#include "Parlo/typing/TypingChunks.h"

#include <optional>

namespace ParloTesting {

// A typer driven as the inserter drives it, to the end with the event loop running; what it
// throws is rethrown (after `finish`).
class TyperRuns {
public:
    static void type(Parlo::KeyTyper& typer, const QString& text) {
        auto task = typeChunks(typer, text);
        awaitOrThrow(task);
    }
    // How typing `text` stopped part-way, if it did.
    static std::optional<Parlo::TypingStopped> stopOf(Parlo::KeyTyper& typer, const QString& text) {
        try {
            type(typer, text);
        } catch (const Parlo::TypingStopped& stopped) {
            return stopped;
        }
        return std::nullopt;
    }
    static void pressBackspaces(Parlo::KeyTyper& typer, int count) {
        auto task = backspaces(typer, count);
        awaitOrThrow(task);
    }

private:
    static QCoro::Task<> typeChunks(Parlo::KeyTyper& typer, QString text) {
        try {
            co_await typer.prepare(text);
            for (const QString& chunk : Parlo::TypingChunks::split(text))
                co_await typer.typeChunk(chunk);
        } catch (...) {
            typer.finish();
            throw;
        }
        typer.finish();
    }
    static QCoro::Task<> backspaces(Parlo::KeyTyper& typer, int count) {
        try {
            co_await typer.prepare(QString());
            co_await typer.pressBackspace(count);
        } catch (...) {
            typer.finish();
            throw;
        }
        typer.finish();
    }
};

} // namespace ParloTesting
