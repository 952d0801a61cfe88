#pragma once

#include "Parlo/platform/typer/KeyTyper.h"

#include <QStringList>
#include <functional>

namespace ParloTyping {

// Records what would be typed; `onType` and `onBackspace` let a test play the target.
class RecordingKeyTyper final : public Parlo::KeyTyper {
public:
    QCoro::Task<> prepare(QString text) override {
        prepared.append(text);
        co_return;
    }
    QCoro::Task<> typeChunk(QString chunk) override {
        chunks.append(chunk);
        if (onType)
            onType(chunk);
        co_return;
    }
    QCoro::Task<> pressBackspace(int count) override {
        backspaces += count;
        for (int i = 0; i < count && onBackspace; ++i)
            onBackspace();
        co_return;
    }

    QStringList prepared;
    QStringList chunks;
    int backspaces = 0;
    std::function<void(const QString&)> onType;
    std::function<void()> onBackspace;
};

} // namespace ParloTyping
