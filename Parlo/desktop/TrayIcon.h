#pragma once

#include <QObject>
#include <QSystemTrayIcon>

namespace Parlo {

// The tray icon titled "Parlo". A click asks for the Setup window; so does the lack of a tray
// a few seconds after start, so that Parlo is never left without a way in.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);

    void show();
    // A message from the tray; nothing shows without a tray.
    void notify(const QString& title, const QString& message);

signals:
    void setupRequested();

private:
    QSystemTrayIcon icon_;
};

} // namespace Parlo
