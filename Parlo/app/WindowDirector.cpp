#include "WindowDirector.h"

#include "AppController.h"
#include "Parlo/library/LibraryWindow.h"
#include "Parlo/platform/permissions/Permissions.h"
#include "Parlo/setup/DesktopSetupPermissions.h"
#include "Parlo/setup/LocalModelStatus.h"
#include "Parlo/setup/SetupModel.h"
#include "Parlo/setup/SetupWindow.h"
#include "Parlo/setup/SpeechLanguageInventory.h"
#include "ParloCore/shortcut/ShortcutMonitor.h"

namespace Parlo {

WindowDirector::WindowDirector(AppController& app, ParloCore::ModelContainer& container,
                               MirrorStatus* mirror, QObject* parent)
    : QObject(parent)
    , container_(container)
    , mirror_(mirror)
    , permissions_(std::make_unique<DesktopSetupPermissions>(
          app.permissions(), [&app] { return app.monitor().combinationTaken(); }))
    , languages_(std::make_unique<SpeechLanguageInventory>())
    , languageModel_(std::make_unique<LocalModelStatus>(app.rewriter())) {
    connect(&app.monitor(), &ParloCore::ShortcutMonitor::combinationTakenChanged, this, [this] {
        if (setup_ && setup_->model())
            setup_->model()->startRefresh();
    });
}

WindowDirector::~WindowDirector() = default;

void WindowDirector::showSetup() {
    if (!setup_) {
        setup_ = std::make_unique<SetupWindow>(
            container_.mainContext(),
            SetupModel::Services{*permissions_, *languages_, *languageModel_, mirror_});
        connect(setup_.get(), &SetupWindow::libraryRequested, this, &WindowDirector::showLibrary);
    }
    setup_->show();
}

void WindowDirector::showLibrary() {
    if (!library_) {
        librarySetupModel_ = std::make_unique<SetupModel>(
            SetupModel::Services{*permissions_, *languages_, *languageModel_});
        library_ =
            std::make_unique<LibraryWindow>(container_.mainContext(), *librarySetupModel_, [this] {
                librarySetupModel_->load(container_.mainContext());
            });
    }
    library_->show();
}

} // namespace Parlo
