#include "TrayIcon.h"

#include "AppInfo.h"

#include <QTimer>

namespace Parlo {

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent) {
    QIcon icon(QStringLiteral(":/parlo/icons/parlo.svg"));
    // Without the SVG icon engine the bitmap stands in.
    if (icon.availableSizes().isEmpty() && icon.pixmap(22).isNull())
        icon = QIcon(QStringLiteral(":/parlo/icons/parlo-64.png"));
    icon_.setIcon(icon);
    icon_.setToolTip(AppInfo::name());
    menu_.addAction(tr("Setup…"), this, [this] { emit setupRequested(icon_.geometry()); });
    // A lone "&" would mark a mnemonic.
    menu_.addAction(tr("Dictionary && History…"), this, &TrayIcon::libraryRequested);
    copyLastDictation_ =
        menu_.addAction(tr("Copy Last Dictation"), this, &TrayIcon::copyLastDictationRequested);
    copyLastDictation_->setEnabled(false);
    menu_.addSeparator();
    menu_.addAction(tr("Quit"), this, &TrayIcon::quitRequested);
    icon_.setContextMenu(&menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    emit setupRequested(icon_.geometry());
            });
}

void TrayIcon::setLastDictationAvailable(bool available) {
    copyLastDictation_->setEnabled(available);
}

void TrayIcon::show() {
    icon_.show();
}

// The message points at the icon's position as Qt knows it, which stays at the screen's corner
// until the tray host has embedded the icon: wait for it, a little.
void TrayIcon::greet() {
    if (icon_.geometry().topLeft().isNull() && greetingWaits_ < maxGreetingWaits) {
        ++greetingWaits_;
        QTimer::singleShot(greetingWaitInterval, this, &TrayIcon::greet);
        return;
    }
    icon_.showMessage(tr("Parlo is in the tray"),
                      tr("Hold Right Ctrl, speak, let go. Click this icon for Setup."),
                      icon_.icon(), 10000);
}

void TrayIcon::notify(const QString& title, const QString& message) {
    icon_.showMessage(title, message, QSystemTrayIcon::Warning);
}

} // namespace Parlo
