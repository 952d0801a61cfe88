#include "SetupWindow.h"

#include "LiveSettingsRow.h"
#include "Parlo/desktop/StartAtLogin.h"
#include "Parlo/desktop/TrayPlacement.h"
#include "Parlo/instance/AppVersion.h"
#include "Parlo/ui/FreedMemory.h"
#include "Parlo/ui/QmlTypes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace Parlo {

SetupWindow::SetupWindow(ParloCore::ModelContext& context, SetupModel::Services services,
                         QObject* parent)
    : QObject(parent)
    , context_(context)
    , services_(services) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && view_ && view_->isVisible())
                    refresh();
            });
}

// An open window tells of its hiding while it is destroyed: nothing here may listen by then.
SetupWindow::~SetupWindow() {
    if (view_)
        disconnect(view_.get(), nullptr, this, nullptr);
}

namespace {

// A guess at the title bar and border the window manager adds, until the window is mapped and
// its real frame is known.
constexpr int assumedFrameHeight = 40;
// When to look at the frame again after the window is shown.
constexpr std::chrono::milliseconds frameSettleChecks[] = {std::chrono::milliseconds(0),
                                                           std::chrono::milliseconds(250)};

} // namespace

void SetupWindow::show(QRect near) {
    if (!view_)
        create();
    else
        refresh();
    QScreen* screen = near.isEmpty() ? nullptr : QGuiApplication::screenAt(near.center());
    besideTray_ = screen ? TrayPlacement::areaBeside(near, screen->availableGeometry()) : QRect();
    fitToScreen(screen ? screen : view_->screen());
    // The frame goes next to the icon: placing the client area there would put the title bar,
    // with its close button, under the tray.
    if (screen)
        view_->setFramePosition(
            TrayPlacement::nextTo(view_->size().grownBy(frameMargins()), near, area(screen)));
    keepOnScreen();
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
    view_->setTitle(tr("Parlo Setup"));
    // A fixed size that follows the content: no resizing, no maximising.
    view_->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    QmlTypes::prepare(*view_->engine());
    view_->setInitialProperties({
        {QStringLiteral("model"), QVariant::fromValue(model_.get())},
        {QStringLiteral("settingsRow"), QVariant::fromValue(settingsRow_.get())},
        {QStringLiteral("loginItem"), QVariant::fromValue(startAtLogin_.get())},
        {QStringLiteral("keyboardStatus"), QVariant::fromValue(keyboardStatus_)},
        {QStringLiteral("version"), QString::fromLatin1(appVersion)},
    });
    view_->setSource(QUrl(QStringLiteral("qrc:/Parlo/Setup/SetupView.qml")));
    if (QQuickItem* root = view_->rootObject()) {
        connect(root, SIGNAL(libraryRequested()), this, SIGNAL(libraryRequested()));
        connect(root, SIGNAL(exitRequested()), QCoreApplication::instance(), SLOT(quit()));
        connect(root, SIGNAL(implicitHeightChanged()), this, SLOT(fitContent()));
        connect(root, SIGNAL(closeRequested()), view_.get(), SLOT(close()));
    }
    connect(view_.get(), &QWindow::screenChanged, this, [this](QScreen* screen) {
        fitToScreen(screen);
        keepOnScreen();
    });
    // The real frame is known once the window manager framed the window.
    connect(view_.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible) {
            discard();
            return;
        }
        for (const auto delay : frameSettleChecks)
            QTimer::singleShot(delay, view_.get(), [this] {
                fitToScreen(view_->screen());
                keepOnScreen();
            });
    });
    connect(model_.get(), &SetupModel::installedIDsChanged, this,
            &SetupWindow::installedLanguagesChanged);
    model_->load(context_);
}

// Runs inside the window's own signal: the window goes once control is back in the event loop,
// then what its content was bound to, then the memory they held.
void SetupWindow::discard() {
    disconnect(view_.get(), nullptr, this, nullptr);
    view_.release()->deleteLater();
    model_.release()->deleteLater();
    settingsRow_.release()->deleteLater();
    QObject* last = startAtLogin_.release();
    connect(last, &QObject::destroyed, [] { FreedMemory::giveBack(); });
    last->deleteLater();
}

QRect SetupWindow::area(QScreen* screen) const {
    const QRect available = screen->availableGeometry();
    return available.contains(besideTray_) && !besideTray_.isEmpty() ? besideTray_ : available;
}

QMargins SetupWindow::frameMargins() const {
    const QMargins frame = view_->frameMargins();
    return frame.isNull() ? QMargins(0, assumedFrameHeight, 0, 0) : frame;
}

void SetupWindow::fitToScreen(QScreen* screen) {
    if (!screen)
        return;
    const QMargins frame = frameMargins();
    const int frameHeight = frame.top() + frame.bottom();
    if (QQuickItem* root = view_->rootObject())
        root->setProperty("maximumHeight", area(screen).height() - frameHeight);
    fitContent();
}

void SetupWindow::fitContent() {
    const QQuickItem* root = view_->rootObject();
    if (!root)
        return;
    const QSize size(qRound(root->implicitWidth()), qRound(root->implicitHeight()));
    // The equality test also ends the loop in which a resize changes the root's implicit height
    // and calls this again.
    if (size.isEmpty() || size == view_->size())
        return;
    view_->setMinimumSize(size);
    view_->setMaximumSize(size);
    view_->resize(size);
}

void SetupWindow::keepOnScreen() {
    QScreen* screen = view_->screen();
    if (!screen || !view_->isVisible())
        return;
    const QRect available = area(screen);
    const QRect frame = view_->frameGeometry();
    QPoint topLeft = frame.topLeft();
    topLeft.setY(
        std::max(available.top(), std::min(topLeft.y(), available.bottom() + 1 - frame.height())));
    topLeft.setX(
        std::max(available.left(), std::min(topLeft.x(), available.right() + 1 - frame.width())));
    if (topLeft != frame.topLeft())
        view_->setFramePosition(topLeft);
}

void SetupWindow::refresh() {
    model_->refresh();
    startAtLogin_->refresh();
}

} // namespace Parlo
