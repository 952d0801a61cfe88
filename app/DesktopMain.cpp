#include "DesktopEntry.h"

#include "Parlo/app/AppController.h"
#include "Parlo/app/WindowDirector.h"
#include "Parlo/desktop/AppInfo.h"
#include "Parlo/desktop/AutostartEntry.h"
#include "Parlo/desktop/FirstStart.h"
#include "Parlo/desktop/QuitSignals.h"
#include "Parlo/desktop/SaveFailureNotice.h"
#include "Parlo/desktop/SingleInstance.h"
#include "Parlo/desktop/StartupGreeting.h"
#include "Parlo/desktop/TrayIcon.h"
#include "Parlo/platform/DisplayCheck.h"
#include "Parlo/platform/WindowPlatform.h"
#include "Parlo/setup/MirrorStatus.h"
#include "Parlo/ui/Palette.h"
#include "ParloCore/dictation/DictationController.h"
#include "ParloCore/dictation/ServiceError.h"
#include "ParloCore/store/ModelContainerFactory.h"
#include "ParloCore/store/Store.h"
#include "ParloMirror/StoreMirror.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

namespace {

// `off` gives an empty string, as does a value outside the enumeration.
QString stateName(ParloCore::StoreMirror::Status status) {
    switch (status) {
    case ParloCore::StoreMirror::Status::off:
        return {};
    case ParloCore::StoreMirror::Status::connecting:
        return QStringLiteral("connecting");
    case ParloCore::StoreMirror::Status::connected:
        return QStringLiteral("connected");
    case ParloCore::StoreMirror::Status::waitingToRetry:
        return QStringLiteral("waitingToRetry");
    }
    return {};
}

// Keeps Setup's view of the mirror current: its state, the connection's protection and the
// changes the server refused.
void publishMirrorStatus(ParloCore::StoreMirror& mirror, Parlo::MirrorStatus& status,
                         bool configured) {
    // Reads all values from the mirror each time, so any of the signals below brings the whole
    // picture up to date. The references stay valid because `status` is the connections' context:
    // they end when it is destroyed.
    auto publish = [&mirror, &status, configured] {
        status.publish({.configured = configured,
                        .state = stateName(mirror.status()),
                        .sslMode = mirror.sslMode(),
                        .setAsideCount = mirror.setAsideChangeCount(),
                        .missingRootCertificate = mirror.missingRootCertificate()});
    };
    QObject::connect(&mirror, &ParloCore::StoreMirror::statusChanged, &status, publish);
    QObject::connect(&mirror, &ParloCore::StoreMirror::pushed, &status, publish);
    QObject::connect(&mirror, &ParloCore::StoreMirror::changeSetAside, &status, publish);
    // start() ran while the arguments were evaluated, before these connections existed, so its
    // first status change has to be published by hand.
    publish();
}

// Start-up cannot go on without the store: say why, on standard error and in a dialog.
[[noreturn]] void stopForStoreFailure(const QString& description) {
    const QString message =
        QCoreApplication::translate("main", "Failed to build ModelContainer: ") + description;
    // Printed first, because the dialog blocks until it is dismissed.
    std::fprintf(stderr, "%s\n", qPrintable(message));
    QMessageBox::critical(nullptr, Parlo::AppInfo::name(), message);
    std::exit(1);
}

// A tray host that starts with the session may not be there yet when Parlo starts at login.
constexpr int trayGraceMilliseconds = 3000;

// The tray message on the first start, or Setup without a tray (see StartupGreeting).
void greet(Parlo::TrayIcon& tray, Parlo::WindowDirector& windows, bool atLogin) {
    // Checks for the tray when it runs, not when it is created, so after the grace period a tray
    // that has appeared meanwhile counts.
    const auto decide = [&tray, &windows, atLogin] {
        const Parlo::FirstStart firstStart(ParloCore::Store::defaultDirectory());
        const auto kind = Parlo::StartupGreeting::choose(
            {QSystemTrayIcon::isSystemTrayAvailable(), firstStart.isFirst(), atLogin});
        if (kind == Parlo::StartupGreeting::Kind::trayMessage)
            tray.greet();
        else if (kind == Parlo::StartupGreeting::Kind::setup)
            windows.showSetup();
        // When nothing was shown the first start is not marked as greeted.
        if (kind != Parlo::StartupGreeting::Kind::none)
            firstStart.markGreeted();
    };
    if (QSystemTrayIcon::isSystemTrayAvailable())
        decide();
    else
        QTimer::singleShot(trayGraceMilliseconds, &tray, decide);
}

} // namespace

int parloDesktopMain(int argc, char* argv[]) {
    Parlo::WindowPlatform::applyToEnvironment();
    if (const QString problem = Parlo::DisplayCheck::problem(); !problem.isEmpty()) {
        std::fprintf(stderr, "parlo: %s\n", qPrintable(problem));
        return 1;
    }
    // Parlo's windows are small and mostly still: the software renderer draws them without a
    // GPU driver, which once loaded would stay in memory for the rest of the run (some 50 MB).
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setApplicationName(Parlo::AppInfo::name());
    QApplication::setDesktopFileName(Parlo::AppInfo::desktopFileName());
    QApplication::setQuitOnLastWindowClosed(false);

    // Logout and `systemctl --user stop` quit the way the Quit command does: aboutToQuit saves
    // pending changes, and the store is closed as main returns.
    Parlo::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &Parlo::QuitSignals::quitRequested, &app, &QApplication::quit);

    Parlo::SingleInstance instance;
    if (!instance.claim())
        return 0;

    std::unique_ptr<ParloCore::ModelContainer> container;
    try {
        container = ParloCore::ModelContainerFactory::make(false);
    } catch (const ParloCore::ServiceError& error) {
        stopForStoreFailure(error.description());
    }

    Parlo::Palette palette;
    Parlo::Palette::share(&palette);
    Parlo::AppController controller(*container);
    // Mirrors settings, styles and dictionary when the user defines the "parlo" database service.
    ParloCore::StoreMirror mirror(*container);
    Parlo::MirrorStatus mirrorStatus;
    publishMirrorStatus(mirror, mirrorStatus, mirror.start());
    Parlo::WindowDirector windows(controller, *container, &mirrorStatus);
    Parlo::TrayIcon tray;
    QObject::connect(&tray, &Parlo::TrayIcon::setupRequested, &windows,
                     &Parlo::WindowDirector::showSetup);
    QObject::connect(&tray, &Parlo::TrayIcon::libraryRequested, &windows,
                     &Parlo::WindowDirector::showLibrary);
    QObject::connect(&tray, &Parlo::TrayIcon::quitRequested, &app, &QApplication::quit);
    QObject::connect(&tray, &Parlo::TrayIcon::copyLastDictationRequested, &controller,
                     &Parlo::AppController::copyLastDictation);
    QObject::connect(&controller.controller(), &ParloCore::DictationController::lastTextChanged,
                     &tray, [&tray, &controller] {
                         tray.setLastDictationAvailable(
                             controller.controller().lastText().has_value());
                     });
    QObject::connect(&instance, &Parlo::SingleInstance::showSetupRequested, &windows,
                     &Parlo::WindowDirector::showSetupForLaunch);
    Parlo::SaveFailureNotice saveFailures(container->mainContext(), tray);
    QObject::connect(&instance, &Parlo::SingleInstance::pushToTalkRequested, &controller,
                     &Parlo::AppController::pushToTalk);
    tray.show();
    greet(tray, windows,
          QApplication::arguments().contains(Parlo::AutostartEntry::atLoginArgument()));
    return QApplication::exec();
}
