#pragma once

#include "Parlo/platform/KeyTyper.h"

#include <QStringList>
#include <functional>

namespace ParloTyping {

// Records what would be typed; `onType` lets a test play the target (move its caret).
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
        co_return;
    }

    QStringList prepared;
    QStringList chunks;
    int backspaces = 0;
    std::function<void(const QString&)> onType;
};

} // namespace ParloTyping
