/*
 * Decides whether the views are dark. A new appearance setting, a portal change and a change of
 * the application's palette each lead to resolve, which works out the answer through resolveDark,
 * stores it in dark_ and emits darkChanged only if it flipped. The colour getters read dark_ at
 * each call, so that one signal refreshes them all.
 */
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
    // Palette changes arrive as events sent to the application object, so it must exist before
    // this constructor runs for them to be noticed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    connect(&portal_, &ColorSchemePortal::schemeChanged, this, &Palette::resolve);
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
    // A window colour of #202020 has lightness of about 0.13 and counts as dark.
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

bool Palette::resolveDark(const QString& appearance,
                          std::optional<ColorSchemePortal::Scheme> desktopScheme,
                          bool paletteIsDark) {
    if (appearance == QLatin1String("dark"))
        return true;
    if (appearance == QLatin1String("light"))
        return false;
    // Both an empty scheme and noPreference fail these two comparisons and fall through to the
    // palette.
    if (desktopScheme == ColorSchemePortal::Scheme::dark)
        return true;
    if (desktopScheme == ColorSchemePortal::Scheme::light)
        return false;
    return paletteIsDark;
}

void Palette::resolve() {
    const bool automatic =
        appearance_ != QLatin1String("dark") && appearance_ != QLatin1String("light");
    // The desktop's palette is consulted only when the appearance is not fixed.
    const bool dark = resolveDark(appearance_, portal_.scheme(), automatic && desktopIsDark());
    if (dark == dark_)
        return;
    dark_ = dark;
    emit darkChanged();
}

} // namespace Parlo
