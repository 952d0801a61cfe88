/*
 * Creates the Setup, library and help windows and gives them one shared set of service objects, so
 * they work from the same permissions, languages and model status. Setup and the library are built
 * on first request and kept; the help window exists from the start because a permission request
 * may need it at any time. Signals from Setup open the library or refresh it, and a change in the
 * shortcut's availability refreshes Setup.
 */
#include "WindowDirector.h"

#include "AppController.h"
#include "Parlo/library/LibraryWindow.h"
#include "Parlo/platform/permissions/Permissions.h"
#include "Parlo/setup/DesktopSetupPermissions.h"
#include "Parlo/setup/HelpWindow.h"
#include "Parlo/setup/LocalModelStatus.h"
#include "Parlo/setup/RecognitionSetup.h"
#include "Parlo/setup/SetupModel.h"
#include "Parlo/setup/SetupWindow.h"
#include "Parlo/setup/SpeechLanguageInventory.h"
#include "ParloCore/shortcut/ShortcutMonitor.h"

#include <QQuickView>

namespace Parlo {

// The services are built from parts of the AppController, which therefore has to outlive the
// director.
WindowDirector::WindowDirector(AppController& app, ParloCore::ModelContainer& container,
                               MirrorStatus* mirror, QObject* parent)
    : QObject(parent)
    , app_(app)
    , container_(container)
    , mirror_(mirror)
    , activation_(app.activation())
    , platformPermissions_(app.permissions())
    , permissions_(std::make_unique<DesktopSetupPermissions>(
          app.permissions(), [&app] { return app.monitor().combinationTaken(); }))
    , languages_(std::make_unique<SpeechLanguageInventory>())
    , languageModel_(std::make_unique<LocalModelStatus>(app.rewriter()))
    , recognition_(std::make_unique<RecognitionSetup>(
          app.recognition(), app.whisper(), app.managedWhisper(), AppController::accurateBound))
    , help_(std::make_unique<HelpWindow>(*permissions_)) {
    platformPermissions_.setHelp([this](Permission permission) { help_->show(permission); });
    connect(&app.monitor(), &ParloCore::ShortcutMonitor::combinationTakenChanged, this, [this] {
        // Setup may never have been opened, and its window may have no model, so both are checked.
        if (setup_ && setup_->model())
            setup_->model()->startRefresh();
    });
}

WindowDirector::~WindowDirector() {
    // The permissions belong to the AppController and live on, while the callback holds this
    // director. It is cleared before help_ is destroyed.
    platformPermissions_.setHelp({});
}

void WindowDirector::showSetup(QRect near) {
    if (!setup_) {
        setup_ = std::make_unique<SetupWindow>(container_.mainContext(),
                                               SetupModel::Services{*permissions_, *languages_,
                                                                    *languageModel_, mirror_,
                                                                    recognition_.get()});
        setup_->setKeyboardStatus(&app_.keyboardStatus());
        connect(setup_.get(), &SetupWindow::libraryRequested, this, &WindowDirector::showLibrary);
        // A language installed from Setup shows in the library's health strip at once.
        connect(setup_.get(), &SetupWindow::installedLanguagesChanged, this, [this] {
            if (library_)
                library_->refreshSetupModel();
        });
    }
    setup_->show(near);
}

void WindowDirector::showSetupForLaunch(const QString& activationToken) {
    showSetup();
    // The window can be null, in which case the token goes unused.
    if (QQuickView* window = setup_->window())
        activation_.activate(*window, activationToken);
}

void WindowDirector::showLibrary() {
    if (!library_) {
        // The library calls this factory for a model of its own. Each call loads a new SetupModel
        // and hands over its ownership, while the services behind it stay with the director.
        library_ = std::make_unique<LibraryWindow>(container_.mainContext(), [this] {
            auto model = std::make_unique<SetupModel>(SetupModel::Services{
                *permissions_, *languages_, *languageModel_, mirror_, recognition_.get()});
            model->load(container_.mainContext());
            return std::unique_ptr<QObject>(std::move(model));
        });
    }
    library_->show();
}

} // namespace Parlo
