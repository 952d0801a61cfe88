#include "TrayIcon.h"

#include "AppInfo.h"

#include <QTimer>

namespace Parlo {

namespace {
constexpr int trayGraceMilliseconds = 3000;
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent) {
    icon_.setIcon(QIcon(QStringLiteral(":/parlo/icons/parlo-64.png")));
    icon_.setToolTip(AppInfo::name());
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit setupRequested();
            });
}

void TrayIcon::show() {
    icon_.show();
    QTimer::singleShot(trayGraceMilliseconds, this, [this] {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            emit setupRequested();
    });
}

void TrayIcon::notify(const QString& title, const QString& message) {
    icon_.showMessage(title, message, QSystemTrayIcon::Warning);
}

} // namespace Parlo
