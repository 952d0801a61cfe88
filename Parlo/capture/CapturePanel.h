#pragma once

#include "ParloCore/dictation/DictationState.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <memory>

class QQuickView;
class QScreen;
class QTimer;

namespace Parlo {

class CaptureViewModel;
class FocusReturn;
class PanelWindowing;

// The floating window of a dictation: frameless, above other windows, never taking focus from
// the application with the text cursor (except while the review editor is open), sized by its
// content (CaptureRootView), placed at the bottom centre of the focused window's screen when it
// appears and kept on screen after every resize. It shows on every workspace; without a
// compositing manager its card is drawn opaque and without the shadow margin. One per process;
// lives on the main thread.
class CapturePanel : public QObject {
    Q_OBJECT

public:
    // `focusReturn` (may be null) gives the focus back when the review editor closes;
    // `windowing` (may be null) answers compositing, workspaces and the focused window. With
    // `bypassWindowManager` the panel is an override-redirect window that no window manager
    // places or focuses, except while the review editor is open: then it is a normal window
    // that can take the keyboard.
    CapturePanel(CaptureViewModel& viewModel, FocusReturn* focusReturn,
                 PanelWindowing* windowing = nullptr, bool bypassWindowManager = false,
                 QObject* parent = nullptr);
    ~CapturePanel() override;

    // Shows, keeps or hides the panel for the controller's new state.
    void update(const ParloCore::DictationState& state);
    // Clamps the panel, at the place it was put (where it appeared or where the user dragged
    // it), into the visible area of its screen. Clamping from that place rather than from the
    // current frame brings the panel back when a taller moment of its content (the review
    // card as its editor closes) had pushed it up.
    void keepOnScreen();

    QQuickView& window() const { return *view_; }

    // The review editor is open and the panel holds the keyboard.
    bool editing() const { return hasKeyboard_; }
    // Runs an action of the review card ("insert", "edit", "copy", …) for a key typed
    // elsewhere; false when it cannot run now.
    bool runReviewAction(const QString& action);

signals:
    // `editing` changed.
    void reviewKeysChanged();

private slots:
    void followKeyboardWish();
    void followMove();

private:
    // The screen the user works on: the focused window's, else the one under the pointer,
    // else the primary screen.
    QScreen* mainScreen() const;
    void followCompositing();
    // Hides the panel while it changes between an override-redirect window and a managed one: X
    // applies the change at the next map only.
    void setManaged(bool managed);

    CaptureViewModel& viewModel_;
    FocusReturn* focusReturn_;
    PanelWindowing* windowing_;
    bool bypassWindowManager_;
    bool hasKeyboard_ = false;
    // Where the panel was put, and the frame keepOnScreen gave it last.
    QPoint place_;
    QRect kept_;
    std::unique_ptr<QQuickView> view_;
    // Runs while the review card shows.
    QTimer* reviewRecheck_;
};

} // namespace Parlo
