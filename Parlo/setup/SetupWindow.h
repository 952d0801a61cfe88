#pragma once

#include "SetupModel.h"

#include <QMargins>
#include <QObject>
#include <QRect>
#include <memory>

class QQuickView;
class QScreen;

namespace ParloCore {
class ModelContext;
}

namespace Parlo {

class LiveSettingsRow;
class StartAtLogin;

// The Setup window: permissions, shortcut, language, default style, switches, status, start at
// login, the way to the library and Exit. Made by `show` when none is open, with a SetupModel
// that loads then and refreshes whenever Parlo becomes active again while the window shows;
// closing the window discards both and gives the memory back. "Exit" quits the application.
// Main thread only.
class SetupWindow : public QObject {
    Q_OBJECT

public:
    // `context` and the services must outlive the window.
    SetupWindow(ParloCore::ModelContext& context, SetupModel::Services services,
                QObject* parent = nullptr);
    ~SetupWindow() override;

    // Creates the window when none is open, then shows it, raises it and activates it. With a
    // tray icon's rectangle `near`, the window is placed next to it.
    void show(QRect near = {});
    // The keyboard tap's status to show under the shortcut (a KeyboardTapStatus; it must
    // outlive the window). Takes effect when the window is made.
    void setKeyboardStatus(QObject* status) { keyboardStatus_ = status; }

    // Null while no window is open.
    QQuickView* window() const { return view_.get(); }
    SetupModel* model() const { return model_.get(); }

signals:
    // "Dictionary & History…" was chosen.
    void libraryRequested();
    // The open window's model found other installed languages.
    void installedLanguagesChanged();

private slots:
    // Sizes the window to its content, no taller than the content's maximum height.
    void fitContent();

private:
    void create();
    void discard();
    void refresh();
    // Lets the content grow to `screen`'s available height, frame included.
    void fitToScreen(QScreen* screen);
    // Where on `screen` the window may go: its available area, clear of the tray's panel when
    // the window was opened from the icon.
    QRect area(QScreen* screen) const;
    // The window manager's frame, or a guess at it before the window is framed.
    QMargins frameMargins() const;
    // Moves the shown window's frame into its screen's available area.
    void keepOnScreen();

    ParloCore::ModelContext& context_;
    SetupModel::Services services_;
    std::unique_ptr<SetupModel> model_;
    std::unique_ptr<LiveSettingsRow> settingsRow_;
    std::unique_ptr<StartAtLogin> startAtLogin_;
    std::unique_ptr<QQuickView> view_;
    QObject* keyboardStatus_ = nullptr;
    QRect besideTray_;
};

} // namespace Parlo
