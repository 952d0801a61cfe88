#pragma once

#include "ParloCore/store/Store.h"

#include <QObject>
#include <QRect>
#include <memory>

namespace Parlo {

class AppController;
class DesktopSetupPermissions;
class HelpWindow;
class Permissions;
class LibraryWindow;
class LocalModelStatus;
class RecognitionSetup;
class MirrorStatus;
class SetupModel;
class SetupWindow;
class SpeechLanguageInventory;
class WindowActivation;

// Opens Parlo's windows on request: Setup, "Dictionary & History" from it, and Parlo's help
// about a permission when the desktop has no settings program for it. Setup and the help are
// created once and raised when asked again.
class WindowDirector : public QObject {
    Q_OBJECT

public:
    // `mirror`, when given, is shown in Setup and must outlive the director.
    WindowDirector(AppController& app, ParloCore::ModelContainer& container,
                   MirrorStatus* mirror = nullptr, QObject* parent = nullptr);
    ~WindowDirector() override;

public slots:
    // With a tray icon's rectangle `near`, Setup opens next to it.
    void showSetup(QRect near = {});
    // For another launch of Parlo that handed over its activation token (may be empty).
    void showSetupForLaunch(const QString& activationToken);
    void showLibrary();

private:
    AppController& app_;
    ParloCore::ModelContainer& container_;
    MirrorStatus* mirror_;
    WindowActivation& activation_;
    Permissions& platformPermissions_;
    std::unique_ptr<DesktopSetupPermissions> permissions_;
    std::unique_ptr<SpeechLanguageInventory> languages_;
    std::unique_ptr<LocalModelStatus> languageModel_;
    std::unique_ptr<RecognitionSetup> recognition_;
    std::unique_ptr<SetupWindow> setup_;
    std::unique_ptr<LibraryWindow> library_;
    std::unique_ptr<HelpWindow> help_;
};

} // namespace Parlo
