#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace ParloCore {
class ModelContext;
}

namespace Parlo {

// The "Dictionary & History" window (identifier "library"): the dictionary and history
// sections over the store's main context, with the provider health strip of the setup model.
// The window is made on the first `show` and then kept; closing it only hides it.
class LibraryWindow : public QObject {
    Q_OBJECT

public:
    static constexpr const char* identifier = "library";

    // `setupModel` is read through its properties, each with a NOTIFY signal: `hasLoaded`
    // (bool), `installedIDs` (string list of BCP 47 identifiers), `modelAvailable` (bool) and
    // `settings` (ParloCore::Settings*, null until loaded). `loadSetupModel` starts the setup
    // model's load with the store's context; it is called once, when the window is made.
    // The palette must be shared (Palette::share) before the first `show`.
    LibraryWindow(ParloCore::ModelContext& context, QObject& setupModel,
                  std::function<void()> loadSetupModel, QObject* parent = nullptr);
    ~LibraryWindow() override;

    // Makes the window on first use, shows it and brings it to the front.
    void show();
    // Null until the first `show`, or when the window could not be made.
    QQuickWindow* window() const;

private:
    ParloCore::ModelContext& context_;
    QObject& setupModel_;
    std::function<void()> loadSetupModel_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QQuickWindow> window_;
};

} // namespace Parlo
