#pragma once

#include "ParloCore/store/Store.h"

#include <QObject>
#include <memory>

namespace Parlo {

class AppController;
class DesktopSetupPermissions;
class LibraryWindow;
class LocalModelStatus;
class MirrorStatus;
class SetupModel;
class SetupWindow;
class SpeechLanguageInventory;

// Opens Parlo's windows on request: Setup, and "Dictionary & History" from it. Each window is
// created once and raised when asked again.
class WindowDirector : public QObject {
    Q_OBJECT

public:
    // `mirror`, when given, is shown in Setup and must outlive the director.
    WindowDirector(AppController& app, ParloCore::ModelContainer& container,
                   MirrorStatus* mirror = nullptr, QObject* parent = nullptr);
    ~WindowDirector() override;

public slots:
    void showSetup();
    void showLibrary();

private:
    ParloCore::ModelContainer& container_;
    MirrorStatus* mirror_;
    std::unique_ptr<DesktopSetupPermissions> permissions_;
    std::unique_ptr<SpeechLanguageInventory> languages_;
    std::unique_ptr<LocalModelStatus> languageModel_;
    std::unique_ptr<SetupWindow> setup_;
    std::unique_ptr<SetupModel> librarySetupModel_;
    std::unique_ptr<LibraryWindow> library_;
};

} // namespace Parlo
