#pragma once

#include "ParloCore/shortcut/KeyboardTap.h"

#include <QStringList>

namespace ParloTesting {

// A keyboard tap driven by the test: `deliver` plays an event through the handler given to
// `start`. Records what the monitor asks of it in `calls` ("enable", "watch <combo>").
class FakeKeyboardTap final : public ParloCore::KeyboardTap {
public:
    bool start(Handler handler) override;
    void enable() override { log->append(QStringLiteral("enable")); }
    std::optional<ParloCore::KeyEvent> keyEvent(ParloCore::KeyModel::EventType type,
                                                const ParloCore::TapEvent& event) const override;
    void setCombination(const QString& combo) override;
    void setEscapeCancellable(bool cancellable) override { escapeCancellable = cancellable; }
    void setReturnActionable(bool actionable) override { returnActionable = actionable; }
    void setActionCombinations(const QStringList& combos) override { actionCombinations = combos; }

    bool combinationTaken() const override { return taken_; }

    bool deliver(ParloCore::KeyModel::EventType type, const ParloCore::TapEvent& event);
    // Another application takes (or gives back) the combination.
    void setTaken(bool taken) {
        taken_ = taken;
        combinationTakenChanged();
    }

    // Whether `start` succeeds (the session lets the process watch the keyboard).
    bool permitted = true;
    int startAttempts = 0;
    bool escapeCancellable = false;
    bool returnActionable = false;
    QStringList actionCombinations;
    QStringList calls;
    // Where the calls are recorded; point it at a shared log to see them in order with others.
    QStringList* log = &calls;

private:
    Handler handler_;
    bool taken_ = false;
};

} // namespace ParloTesting
