#include "LibraryWindow.h"

#include "Parlo/ui/QmlTypes.h"
#include "ParloCore/store/ModelContext.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace Parlo {

LibraryWindow::LibraryWindow(ParloCore::ModelContext& context, QObject& setupModel,
                             std::function<void()> loadSetupModel, QObject* parent)
    : QObject(parent)
    , context_(context)
    , setupModel_(setupModel)
    , loadSetupModel_(std::move(loadSetupModel)) {}

LibraryWindow::~LibraryWindow() = default;

QQuickWindow* LibraryWindow::window() const {
    return window_;
}

void LibraryWindow::show() {
    if (!engine_) {
        engine_ = std::make_unique<QQmlApplicationEngine>();
        QmlTypes::prepare(*engine_);
        engine_->setInitialProperties({
            {QStringLiteral("storeContext"), QVariant::fromValue(static_cast<QObject*>(&context_))},
            {QStringLiteral("setupModel"), QVariant::fromValue(&setupModel_)},
        });
        engine_->load(QUrl(QStringLiteral("qrc:/Parlo/Library/LibraryWindow.qml")));
        if (!engine_->rootObjects().isEmpty())
            window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
        if (loadSetupModel_)
            loadSetupModel_();
    }
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->requestActivate();
}

} // namespace Parlo
