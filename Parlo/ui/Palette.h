#pragma once

#include "ColorSchemePortal.h"

#include <QColor>
#include <QObject>

namespace Parlo {

// The fifteen named colours of every view, resolved for the light or dark appearance.
// The appearance follows the desktop's preference from the settings portal, else the desktop's
// palette (a dark window colour means dark), unless `appearance` is set to "light" or "dark";
// PARLO_APPEARANCE sets it at start-up.
// In QML it is the singleton `Theme` (see ForeignPalette): one palette shared by every engine,
// the one given to `share`.
class Palette : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY darkChanged)
    Q_PROPERTY(QColor muted READ muted NOTIFY darkChanged)
    Q_PROPERTY(QColor faint READ faint NOTIFY darkChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)
    Q_PROPERTY(QColor subtleFill READ subtleFill NOTIFY darkChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY darkChanged)
    Q_PROPERTY(QColor border READ border NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY darkChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY darkChanged)
    Q_PROPERTY(QColor good READ good NOTIFY darkChanged)
    Q_PROPERTY(QColor goodFill READ goodFill NOTIFY darkChanged)
    Q_PROPERTY(QColor warn READ warn NOTIFY darkChanged)
    Q_PROPERTY(QColor warnFill READ warnFill NOTIFY darkChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY darkChanged)
    Q_PROPERTY(QColor dangerFill READ dangerFill NOTIFY darkChanged)

public:
    explicit Palette(QObject* parent = nullptr);

    // "auto" (follow the desktop), "light" or "dark"; anything else counts as "auto".
    QString appearance() const { return appearance_; }
    void setAppearance(const QString& appearance);
    bool dark() const { return dark_; }

    QColor ink() const { return pick(0x17181A, 0xF2F0EB); }
    QColor muted() const { return pick(0x5E6065, 0xACA9A2); }
    QColor faint() const { return pick(0x8B8D91, 0x7C7A75); }
    QColor surface() const { return pick(0xFFFFFF, 0x201F1D); }
    QColor subtleFill() const { return pick(0xF5F4F1, 0x282724); }
    QColor hairline() const { return pick(0xDEDFDC, 0x38362F); }
    QColor border() const { return pick(0xC7C8C4, 0x4A4740); }
    QColor accent() const { return pick(0xA9691F, 0xDDA059); }
    QColor onAccent() const { return pick(0xFFFFFF, 0x211406); }
    QColor good() const { return pick(0x3C6E4A, 0x7FB78F); }
    QColor goodFill() const { return pick(0xE3EEE5, 0x1E2C21); }
    QColor warn() const { return pick(0x8C6A1E, 0xD3B26C); }
    QColor warnFill() const { return pick(0xF1E7D2, 0x2E2717); }
    QColor danger() const { return pick(0x9B4430, 0xD08D79); }
    QColor dangerFill() const { return pick(0xF5E4DF, 0x2E211C); }

    // Whether the desktop's current palette is a dark one.
    static bool desktopIsDark();
    // Whether the views are dark for `appearance`, the portal's answer (none without a portal)
    // and whether the desktop's palette is dark.
    static bool resolveDark(const QString& appearance,
                            std::optional<ColorSchemePortal::Scheme> desktopScheme,
                            bool paletteIsDark);

    // Makes `palette` the `Theme` of every engine. It stays with its owner and must outlive
    // the engines.
    static void share(Palette* palette);
    // The palette given to `share`, or null.
    static Palette* shared() { return shared_; }

signals:
    void appearanceChanged();
    void darkChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor pick(QRgb light, QRgb darkValue) const { return QColor(dark_ ? darkValue : light); }
    void resolve();

    static inline Palette* shared_ = nullptr;

    ColorSchemePortal portal_;
    QString appearance_ = QStringLiteral("auto");
    bool dark_ = false;
};

} // namespace Parlo
