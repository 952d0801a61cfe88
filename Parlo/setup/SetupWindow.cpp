#include "SetupWindow.h"

#include "LiveSettingsRow.h"
#include "Parlo/desktop/StartAtLogin.h"
#include "Parlo/desktop/TrayPlacement.h"
#include "Parlo/ui/QmlTypes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

namespace Parlo {

SetupWindow::SetupWindow(ParloCore::ModelContext& context, SetupModel::Services services,
                         QObject* parent)
    : QObject(parent)
    , context_(context)
    , services_(services) {}

SetupWindow::~SetupWindow() = default;

void SetupWindow::show(QRect near) {
    if (!view_)
        create();
    else
        refresh();
    if (QScreen* screen = near.isEmpty() ? nullptr : QGuiApplication::screenAt(near.center()))
        view_->setPosition(TrayPlacement::nextTo(view_->size(), near, screen->availableGeometry()));
    view_->show();
    view_->raise();
    view_->requestActivate();
}

void SetupWindow::create() {
    model_ = std::make_unique<SetupModel>(services_);
    settingsRow_ = std::make_unique<LiveSettingsRow>(context_);
    startAtLogin_ =
        std::make_unique<StartAtLogin>(AutostartEntry(QCoreApplication::applicationFilePath()));

    view_ = std::make_unique<QQuickView>();
    view_->setTitle(QStringLiteral("Parlo"));
    view_->setResizeMode(QQuickView::SizeViewToRootObject);
    QmlTypes::prepare(*view_->engine());
    view_->setInitialProperties({
        {QStringLiteral("model"), QVariant::fromValue(model_.get())},
        {QStringLiteral("settingsRow"), QVariant::fromValue(settingsRow_.get())},
        {QStringLiteral("loginItem"), QVariant::fromValue(startAtLogin_.get())},
        {QStringLiteral("keyboardStatus"), QVariant::fromValue(keyboardStatus_)},
    });
    view_->setSource(QUrl(QStringLiteral("qrc:/Parlo/Setup/SetupView.qml")));
    if (QQuickItem* root = view_->rootObject()) {
        connect(root, SIGNAL(libraryRequested()), this, SIGNAL(libraryRequested()));
        connect(root, SIGNAL(exitRequested()), QCoreApplication::instance(), SLOT(quit()));
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && view_->isVisible())
                    refresh();
            });
    model_->load(context_);
}

void SetupWindow::refresh() {
    model_->refresh();
    startAtLogin_->refresh();
}

} // namespace Parlo
