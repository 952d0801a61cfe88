#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

namespace Parlo {

// The tray icon titled "Parlo", drawn from the scalable icon at every size the tray asks for.
// A click asks for Setup next to the icon; the context menu offers Setup…, Dictionary &
// History…, Copy Last Dictation (enabled once there is one) and Quit.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);

    void show();
    // A message from the tray; nothing shows without a tray.
    void notify(const QString& title, const QString& message);
    // The first-start message: where Parlo lives and how to dictate.
    void greet();
    // The icon's rectangle in global coordinates, empty when the tray does not say.
    QRect geometry() const { return icon_.geometry(); }
    void setLastDictationAvailable(bool available);

signals:
    // `near` is the icon's rectangle when known, else empty.
    void setupRequested(QRect near);
    void libraryRequested();
    void copyLastDictationRequested();
    void quitRequested();

private:
    static constexpr int greetingWaitInterval = 100; // ms
    static constexpr int maxGreetingWaits = 30;

    QMenu menu_;
    QAction* copyLastDictation_ = nullptr;
    QSystemTrayIcon icon_;
    int greetingWaits_ = 0;
};

} // namespace Parlo
