#pragma once

#include "LanguageModelStatus.h"

namespace Parlo {

class LocalModelRewriter;

// The language model status of the local Ollama runtime that rewrites transcripts.
class LocalModelStatus final : public LanguageModelStatus {
    Q_OBJECT

public:
    explicit LocalModelStatus(LocalModelRewriter& rewriter, QObject* parent = nullptr);

    ModelAvailability::Kind availability() override;
    QCoro::Task<> refresh() override;
    QCoro::Task<> pullModel() override;
    bool isPulling() const override;

private:
    LocalModelRewriter& rewriter_;
};

} // namespace Parlo
