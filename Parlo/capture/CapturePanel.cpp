#include "CapturePanel.h"

#include "CaptureViewModel.h"
#include "PanelPlacement.h"
#include "Parlo/platform/focusreturn/FocusReturn.h"
#include "Parlo/platform/panel/PanelWindowing.h"
#include "Parlo/ui/QmlTypes.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>
#include <chrono>

namespace Parlo {

namespace {

constexpr std::chrono::milliseconds focusSettleChecks[] = {std::chrono::milliseconds(150),
                                                           std::chrono::milliseconds(600)};
// How often the review card asks again whether text can be typed and the model can rewrite:
// the user may click into another field, or out of one, while the card stays up.
constexpr std::chrono::milliseconds reviewRecheckInterval(400);

const Qt::WindowFlags panelFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

} // namespace

CapturePanel::CapturePanel(CaptureViewModel& viewModel, FocusReturn* focusReturn,
                           PanelWindowing* windowing, bool bypassWindowManager, QObject* parent)
    : QObject(parent)
    , viewModel_(viewModel)
    , focusReturn_(focusReturn)
    , windowing_(windowing)
    , bypassWindowManager_(bypassWindowManager)
    , view_(std::make_unique<QQuickView>())
    , reviewRecheck_(new QTimer(this)) {
    reviewRecheck_->setInterval(reviewRecheckInterval);
    connect(reviewRecheck_, &QTimer::timeout, this, [this] {
        if (!hasKeyboard_)
            viewModel_.refreshServices();
    });
    QSurfaceFormat format = view_->format();
    format.setAlphaBufferSize(8);
    view_->setFormat(format);
    view_->setColor(Qt::transparent);
    view_->setFlags(panelFlags);
    view_->setFlag(Qt::X11BypassWindowManagerHint, bypassWindowManager_);
    view_->setTitle(QStringLiteral("Parlo"));
    view_->setResizeMode(QQuickView::SizeViewToRootObject);
    QmlTypes::prepare(*view_->engine());
    view_->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&viewModel)}});
    view_->setSource(QUrl(QStringLiteral("qrc:/Parlo/Capture/CaptureRootView.qml")));

    connect(view_.get(), &QWindow::widthChanged, this, &CapturePanel::keepOnScreen);
    connect(view_.get(), &QWindow::heightChanged, this, &CapturePanel::keepOnScreen);
    connect(view_.get(), &QWindow::xChanged, this, &CapturePanel::followMove);
    connect(view_.get(), &QWindow::yChanged, this, &CapturePanel::followMove);
    if (QQuickItem* root = view_->rootObject()) {
        connect(root, SIGNAL(wantsKeyboardChanged()), this, SLOT(followKeyboardWish()));
    }
    if (windowing_)
        connect(windowing_, &PanelWindowing::compositingChanged, this,
                &CapturePanel::followCompositing);
}

CapturePanel::~CapturePanel() = default;

bool CapturePanel::runReviewAction(const QString& action) {
    QQuickItem* root = view_->rootObject();
    QVariant ran;
    if (root)
        QMetaObject::invokeMethod(root, "runReviewAction", Q_RETURN_ARG(QVariant, ran),
                                  Q_ARG(QVariant, action));
    return ran.toBool();
}

void CapturePanel::update(const ParloCore::DictationState& state) {
    if (!state.is(ParloCore::DictationState::Kind::preview))
        reviewRecheck_->stop();
    else if (!reviewRecheck_->isActive())
        reviewRecheck_->start();
    if (state.is(ParloCore::DictationState::Kind::idle)) {
        view_->hide();
        return;
    }
    if (view_->isVisible())
        return;
    followCompositing();
    if (QQuickItem* root = view_->rootObject())
        view_->resize(qRound(root->width()), qRound(root->height()));
    if (QScreen* screen = mainScreen())
        view_->setPosition(PanelPlacement::appearing(view_->size(), screen->availableGeometry()));
    place_ = view_->position();
    kept_ = view_->geometry();
    keepOnScreen();
    // The window manager forgets the workspaces of a hidden window.
    if (windowing_)
        windowing_->showOnEveryWorkspace(*view_);
    view_->show();
}

// Without a compositing manager the transparent margin would show as a black frame.
void CapturePanel::followCompositing() {
    const bool composited = !windowing_ || windowing_->isComposited();
    if (QQuickItem* root = view_->rootObject())
        root->setProperty("composited", composited);
}

void CapturePanel::keepOnScreen() {
    QScreen* screen = view_->screen();
    if (!screen)
        screen = mainScreen();
    if (!screen)
        return;
    const QRect frame = view_->geometry();
    kept_ = PanelPlacement::keptOnScreen(QRect(place_, frame.size()), screen->availableGeometry());
    if (kept_ != frame)
        view_->setGeometry(kept_);
}

// A move that keeps the size and is not keepOnScreen's own is the user's drag: the panel stays
// where they put it. A window manager that keeps a growing window on screen moves it as it
// resizes; that move is not a new place.
void CapturePanel::followMove() {
    const QRect frame = view_->geometry();
    if (frame.size() == kept_.size() && frame.topLeft() != kept_.topLeft())
        place_ = frame.topLeft();
}

QScreen* CapturePanel::mainScreen() const {
    if (const std::optional<QRect> focused =
            windowing_ ? windowing_->focusedWindowFrame() : std::nullopt) {
        if (QScreen* screen = QGuiApplication::screenAt(focused->center()))
            return screen;
    }
    if (QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

// The review editor needs keyboard focus, which the panel never takes otherwise. While it is
// open the panel may be activated; afterwards it stops accepting focus again and the window
// that had the focus gets it back. Whether text can be typed there is asked again once that
// application has had a moment to report its focused field.
void CapturePanel::followKeyboardWish() {
    QQuickItem* root = view_->rootObject();
    const bool wantsKeyboard = root && root->property("wantsKeyboard").toBool();
    view_->setFlag(Qt::WindowDoesNotAcceptFocus, !wantsKeyboard);
    if (wantsKeyboard && view_->isVisible() && !hasKeyboard_) {
        if (focusReturn_)
            focusReturn_->remember();
        hasKeyboard_ = true;
        setManaged(true);
        view_->requestActivate();
    } else if (!wantsKeyboard && hasKeyboard_) {
        hasKeyboard_ = false;
        setManaged(false);
        if (focusReturn_)
            focusReturn_->giveBack();
        for (const auto delay : focusSettleChecks)
            QTimer::singleShot(delay, &viewModel_, &CaptureViewModel::refreshServices);
    }
    emit reviewKeysChanged();
}

void CapturePanel::setManaged(bool managed) {
    if (!bypassWindowManager_ || view_->flags().testFlag(Qt::X11BypassWindowManagerHint) != managed)
        return;
    const QRect geometry = view_->geometry();
    const bool visible = view_->isVisible();
    view_->hide();
    view_->setFlag(Qt::X11BypassWindowManagerHint, !managed);
    view_->setGeometry(geometry);
    if (visible)
        view_->show();
}

} // namespace Parlo
