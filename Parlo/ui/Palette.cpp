#include "Palette.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace Parlo {

Palette::Palette(QObject* parent)
    : QObject(parent) {
    const QString fromEnvironment = qEnvironmentVariable("PARLO_APPEARANCE");
    if (!fromEnvironment.isEmpty())
        appearance_ = fromEnvironment;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    resolve();
}

void Palette::setAppearance(const QString& appearance) {
    if (appearance == appearance_)
        return;
    appearance_ = appearance;
    emit appearanceChanged();
    resolve();
}

bool Palette::desktopIsDark() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5;
}

void Palette::share(Palette* palette) {
    shared_ = palette;
}

bool Palette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        resolve();
    return QObject::eventFilter(watched, event);
}

void Palette::resolve() {
    bool dark = false;
    if (appearance_ == QLatin1String("dark"))
        dark = true;
    else if (appearance_ != QLatin1String("light"))
        dark = desktopIsDark();
    if (dark == dark_)
        return;
    dark_ = dark;
    emit darkChanged();
}

} // namespace Parlo
