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
// sections over the store's main context, with the provider health strip of a setup model.
// Each `show` of a closed window makes a new window on the Dictionary section with a fresh
// setup model; closing the window discards both. While it shows, the model is refreshed
// whenever Parlo becomes active again and on `refreshSetupModel`. Main thread only.
class LibraryWindow : public QObject {
    Q_OBJECT

public:
    static constexpr const char* identifier = "library";

    // Makes a setup model and starts its load with the store's context. The model is read
    // through its properties, each with a NOTIFY signal: `hasLoaded` (bool), `installedIDs`
    // (string list of BCP 47 identifiers), `modelAvailability` (string) and `settings`
    // (ParloCore::Settings*, null until loaded); its invokable `startRefresh()` reads the
    // languages and the language model again.
    using SetupModelMaker = std::function<std::unique_ptr<QObject>()>;

    // The palette must be shared (Palette::share) before the first `show`.
    LibraryWindow(ParloCore::ModelContext& context, SetupModelMaker makeSetupModel,
                  QObject* parent = nullptr);
    ~LibraryWindow() override;

    // Makes the window when none is open, shows it and brings it to the front; an open
    // window refreshes its setup model.
    void show();
    // Null while no window is open, or when the window could not be made.
    QQuickWindow* window() const;
    // The open window's setup model, or null.
    QObject* setupModel() const { return setupModel_.get(); }

public slots:
    // Asks the open window's setup model to read the languages and the model again.
    void refreshSetupModel();

private:
    void create();
    void discard();

    ParloCore::ModelContext& context_;
    SetupModelMaker makeSetupModel_;
    std::unique_ptr<QObject> setupModel_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QQuickWindow> window_;
};

} // namespace Parlo
