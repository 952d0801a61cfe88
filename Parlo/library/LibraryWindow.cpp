#include "LibraryWindow.h"

#include "Parlo/ui/FreedMemory.h"
#include "Parlo/ui/QmlTypes.h"
#include "ParloCore/store/ModelContext.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace Parlo {

LibraryWindow::LibraryWindow(ParloCore::ModelContext& context, SetupModelMaker makeSetupModel,
                             QObject* parent)
    : QObject(parent)
    , context_(context)
    , makeSetupModel_(std::move(makeSetupModel)) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && window_ && window_->isVisible())
                    refreshSetupModel();
            });
}

// A window still open goes with the engine, and tells of its hiding while it is half destroyed:
// nothing here may listen by then.
LibraryWindow::~LibraryWindow() {
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
}

QQuickWindow* LibraryWindow::window() const {
    return window_;
}

void LibraryWindow::show() {
    if (engine_)
        refreshSetupModel();
    else
        create();
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->requestActivate();
}

void LibraryWindow::refreshSetupModel() {
    // Called by name because the maker returns a plain QObject; without an open window there is no
    // model and nothing happens.
    if (setupModel_)
        QMetaObject::invokeMethod(setupModel_.get(), "startRefresh");
}

void LibraryWindow::create() {
    setupModel_ = makeSetupModel_();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    QmlTypes::prepare(*engine_);
    // Must be set before load, which creates the root object with these values.
    engine_->setInitialProperties({
        {QStringLiteral("storeContext"), QVariant::fromValue(static_cast<QObject*>(&context_))},
        {QStringLiteral("setupModel"), QVariant::fromValue(setupModel_.get())},
    });
    engine_->load(QUrl(QStringLiteral("qrc:/Parlo/Library/LibraryWindow.qml")));
    if (!engine_->rootObjects().isEmpty())
        window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
    if (window_) {
        connect(window_, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                discard();
        });
    }
}

// Runs inside the window's own signal: the engine (and with it the window) and then the model
// go once control is back in the event loop, then the memory they held.
void LibraryWindow::discard() {
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = nullptr;
    if (engine_)
        engine_.release()->deleteLater();
    if (setupModel_) {
        QObject* last = setupModel_.release();
        connect(last, &QObject::destroyed, [] { FreedMemory::giveBack(); });
        last->deleteLater();
    }
}

} // namespace Parlo
