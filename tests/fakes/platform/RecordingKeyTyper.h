/*
 * Logs texts, chunks and backspaces instead of sending keys. Each `prepare` adds one to `typings`
 * and each `finish` takes one off, so a count of 0 at the end shows they were paired. The `on`
 * hooks run inside the calls, after the record is updated.
 */
#pragma once

#include "Parlo/platform/typer/KeyTyper.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QStringList>
#include <functional>

namespace ParloTyping {

// Records what would be typed; the hooks let a test play the target and the user.
class RecordingKeyTyper final : public Parlo::KeyTyper {
public:
    void setTerminalTarget(bool terminal) override { terminalTarget = terminal; }
    QCoro::Task<> prepare(QString text) override {
        prepared.append(text);
        ++typings;
        co_return;
    }
    QCoro::Task<> typeChunk(QString chunk) override {
        // Asked before recording: a refused chunk is neither added to `chunks` nor passed to
        // `onType`.
        if (failChunk && failChunk(chunk))
            throw ParloCore::ServiceError(QStringLiteral("no free key"));
        chunks.append(chunk);
        if (onType)
            onType(chunk);
        co_return;
    }
    QCoro::Task<> pressBackspace(int count) override {
        backspaces += count;
        // The hook runs once for each key, after the whole count is added: with a count of 3 it
        // runs three times and sees `backspaces` already raised by 3.
        for (int i = 0; i < count && onBackspace; ++i)
            onBackspace();
        co_return;
    }
    void finish() override { --typings; }
    // With no hook set, no modifier counts as held; calling an empty `std::function` would throw.
    bool modifierHeld() override { return heldModifier && heldModifier(); }
    QCoro::Task<bool> catchUp() override {
        ++catchUps;
        if (onCatchUp)
            onCatchUp();
        co_return true;
    }
    std::optional<quint64> otherKeyPresses() override { return otherKeys; }

    std::optional<bool> terminalTarget;
    QStringList prepared;
    QStringList chunks;
    int backspaces = 0;
    int catchUps = 0;
    // Typings prepared and not finished.
    int typings = 0;
    std::optional<quint64> otherKeys = 0;
    std::function<void(const QString&)> onType;
    std::function<void()> onBackspace;
    std::function<void()> onCatchUp;
    std::function<bool()> heldModifier;
    std::function<bool(const QString&)> failChunk;
};

} // namespace ParloTyping
