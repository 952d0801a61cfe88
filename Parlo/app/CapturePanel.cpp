/*
 * Shows the dictation panel as a frameless, always-on-top window drawn from QML. The constructor
 * loads the scene once; update() then hides the window, or sizes, places and shows it.
 * keepOnScreen() runs after a size change and before each appearance, so growing content is moved
 * back into the visible area. The scene's wantsKeyboard property decides when the window may take
 * focus.
 */
#include "CapturePanel.h"

#include "CaptureViewModel.h"
#include "PanelPlacement.h"
#include "QmlTypes.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

namespace Parlo {

namespace {

const Qt::WindowFlags panelFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

} // namespace

CapturePanel::CapturePanel(CaptureViewModel& viewModel, QObject* parent)
    : QObject(parent)
    , view_(std::make_unique<QQuickView>()) {
    // The format must be set before the native window is created. Without an alpha channel the
    // transparent colour could not let the desktop show through.
    QSurfaceFormat format = view_->format();
    format.setAlphaBufferSize(8);
    view_->setFormat(format);
    view_->setColor(Qt::transparent);
    view_->setFlags(panelFlags);
    view_->setTitle(QStringLiteral("Parlo"));
    view_->setResizeMode(QQuickView::SizeViewToRootObject);
    QmlTypes::prepare(*view_->engine());
    // setSource() creates the root object, so the import path and the initial properties have to
    // be in place before it.
    view_->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&viewModel)}});
    view_->setSource(QUrl(QStringLiteral("qrc:/Parlo/Capture/CaptureRootView.qml")));

    connect(view_.get(), &QWindow::widthChanged, this, &CapturePanel::keepOnScreen);
    connect(view_.get(), &QWindow::heightChanged, this, &CapturePanel::keepOnScreen);
    // The signal is declared in QML and has no C++ member to point at, hence the string form. The
    // root is null when the scene failed to load.
    if (QQuickItem* root = view_->rootObject())
        connect(root, SIGNAL(wantsKeyboardChanged()), this, SLOT(followKeyboardWish()));
}

CapturePanel::~CapturePanel() = default;

void CapturePanel::update(const ParloCore::DictationState& state) {
    if (state.is(ParloCore::DictationState::Kind::idle)) {
        view_->hide();
        return;
    }
    // A panel already on show keeps its position through later states.
    if (view_->isVisible())
        return;
    if (QQuickItem* root = view_->rootObject())
        view_->resize(qRound(root->width()), qRound(root->height()));
    if (QScreen* screen = mainScreen())
        view_->setPosition(PanelPlacement::appearing(view_->size(), screen->availableGeometry()));
    keepOnScreen();
    view_->show();
}

void CapturePanel::keepOnScreen() {
    QScreen* screen = view_->screen();
    if (!screen)
        screen = mainScreen();
    if (!screen)
        return;
    const QRect frame = view_->geometry();
    const QRect kept = PanelPlacement::keptOnScreen(frame, screen->availableGeometry());
    if (kept != frame)
        view_->setGeometry(kept);
}

QScreen* CapturePanel::mainScreen() {
    if (QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

// The review editor needs keyboard focus, which the panel never takes otherwise. While it is
// open the panel may be activated; afterwards it stops accepting focus again, and the window
// manager gives focus to the window below (we cannot name a foreign window to return it to).
void CapturePanel::followKeyboardWish() {
    QQuickItem* root = view_->rootObject();
    const bool wantsKeyboard = root && root->property("wantsKeyboard").toBool();
    // Cleared before the activation request, because a window with this flag does not accept
    // focus.
    view_->setFlag(Qt::WindowDoesNotAcceptFocus, !wantsKeyboard);
    if (wantsKeyboard && view_->isVisible())
        view_->requestActivate();
}

} // namespace Parlo
