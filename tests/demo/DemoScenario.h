#pragma once

#include "Parlo/capture/CapturePanel.h"
#include "Parlo/capture/CaptureViewModel.h"
#include "ParloCore/dictation/DictationController.h"
#include "fakes/FakeRewriter.h"
#include "fakes/FakeSpeechInput.h"
#include "fakes/FakeTextInserter.h"

#include <QStringList>
#include <QTimer>
#include <memory>

// A dictation controller over the fakes, shown in the real capture panel, that can be put into
// any state a user would see.
class DemoScenario {
public:
    DemoScenario();

    static QStringList stateNames();
    // Drives the controller into `state`; false for an unknown name.
    bool play(const QString& state);

    Parlo::CapturePanel& panel() { return *panel_; }
    Parlo::CaptureViewModel& viewModel() { return *viewModel_; }

private:
    void feedLevels();
    void dictate();

    std::shared_ptr<ParloTesting::FakeSpeechInput> input_ =
        std::make_shared<ParloTesting::FakeSpeechInput>();
    std::shared_ptr<ParloTesting::FakeTextInserter> inserter_ =
        std::make_shared<ParloTesting::FakeTextInserter>();
    std::shared_ptr<ParloTesting::FakeRewriter> rewriter_ =
        std::make_shared<ParloTesting::FakeRewriter>();
    bool review_ = true;
    bool microphone_ = true;
    QString defaultPreset_ = QStringLiteral("polished");
    std::unique_ptr<ParloCore::DictationController> controller_;
    std::unique_ptr<Parlo::CaptureViewModel> viewModel_;
    std::unique_ptr<Parlo::CapturePanel> panel_;
    QTimer levelTimer_;
    int levelTick_ = 0;
};
