#pragma once

#include "ParloCore/dictation/DictationState.h"

#include <QObject>
#include <memory>

class QQuickView;
class QScreen;

namespace Parlo {

class CaptureViewModel;
class FocusReturn;

// The floating window of a dictation: frameless, above other windows, never taking focus from
// the application with the text cursor (except while the review editor is open), sized by its
// content (CaptureRootView), placed at the bottom centre when it appears and kept on screen
// after every resize. One per process; lives on the main thread.
class CapturePanel : public QObject {
    Q_OBJECT

public:
    // `focusReturn` (may be null) gives the focus back when the review editor closes.
    CapturePanel(CaptureViewModel& viewModel, FocusReturn* focusReturn, QObject* parent = nullptr);
    ~CapturePanel() override;

    // Shows, keeps or hides the panel for the controller's new state.
    void update(const ParloCore::DictationState& state);
    // Clamps the panel into the visible area of its screen.
    void keepOnScreen();

    QQuickView& window() const { return *view_; }

private slots:
    void followKeyboardWish();

private:
    // The screen the user works on: the one under the pointer, else the primary screen.
    static QScreen* mainScreen();

    CaptureViewModel& viewModel_;
    FocusReturn* focusReturn_;
    bool hasKeyboard_ = false;
    std::unique_ptr<QQuickView> view_;
};

} // namespace Parlo
