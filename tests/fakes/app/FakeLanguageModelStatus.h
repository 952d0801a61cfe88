#pragma once

#include "Parlo/setup/LanguageModelStatus.h"
#include "ParloCore/dictation/Deferred.h"

#include <optional>

namespace ParloTesting {

// A language model as a test sets it. A pull reports 0.5, waits for `finishPull` when
// `holdPulls` is set, then fails with `pullError` or makes the model available.
class FakeLanguageModelStatus : public Parlo::LanguageModelStatus {
    Q_OBJECT

public:
    using LanguageModelStatus::LanguageModelStatus;

    Parlo::ModelAvailability::Kind availability() override { return availability_; }
    QCoro::Task<> refresh() override { co_return; }
    QCoro::Task<> pullModel() override;
    bool isPulling() const override { return pulling_; }

    Parlo::ModelAvailability::Kind current() const { return availability_; }
    void setAvailability(Parlo::ModelAvailability::Kind kind);
    void finishPull();

    std::optional<QString> pullError;
    bool holdPulls = false;
    int pulls = 0;

private:
    Parlo::ModelAvailability::Kind availability_ = Parlo::ModelAvailability::Kind::available;
    bool pulling_ = false;
    ParloCore::Deferred<> gate_;
};

} // namespace ParloTesting
