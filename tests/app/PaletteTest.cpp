/*
 * Covers how the palette picks between its light and dark colours and how QML gets hold of it. The
 * appearance setting, the desktop portal's preference and the darkness of the desktop's own
 * palette together decide the outcome. One palette, shared through a static call, has to reach
 * every QML engine that is prepared afterwards.
 */
#include "Parlo/ui/Palette.h"
#include "Parlo/ui/QmlTypes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using Parlo::Palette;

namespace {

TEST(PaletteTest, EveryColourSwitchesWithTheAppearance) {
    Palette palette;
    palette.setAppearance(QStringLiteral("light"));
    // The order of these names fixes the order of the colours in both expected strings, so a new
    // name needs its value at the same position in each.
    const QStringList names{"ink",      "muted",  "faint",    "surface",  "subtleFill",
                            "hairline", "border", "accent",   "onAccent", "good",
                            "goodFill", "warn",   "warnFill", "danger",   "dangerFill"};
    QStringList light;
    // Reads each colour by its property name, so a colour that is not declared as a property also
    // fails the comparison.
    for (const QString& name : names)
        light.append(palette.property(qPrintable(name)).value<QColor>().name());
    EXPECT_EQ(light.join(' ').toStdString(),
              "#17181a #5e6065 #8b8d91 #ffffff #f5f4f1 #dedfdc #c7c8c4 #a9691f #ffffff "
              "#3c6e4a #e3eee5 #8c6a1e #f1e7d2 #9b4430 #f5e4df");

    // Created after the light appearance is set, so the one signal counted belongs to the switch
    // to dark.
    QSignalSpy changed(&palette, &Palette::darkChanged);
    palette.setAppearance(QStringLiteral("dark"));
    EXPECT_EQ(changed.count(), 1);
    QStringList dark;
    for (const QString& name : names)
        dark.append(palette.property(qPrintable(name)).value<QColor>().name());
    EXPECT_EQ(dark.join(' ').toStdString(),
              "#f2f0eb #aca9a2 #7c7a75 #201f1d #282724 #38362f #4a4740 #dda059 #211406 "
              "#7fb78f #1e2c21 #d3b26c #2e2717 #d08d79 #2e211c");
}

// Depends on the desktop the test runs under: "auto" and the unknown "sepia" follow it, and are
// light only where it is not dark.
TEST(PaletteTest, AnythingButDarkWithoutADarkDesktopIsLight) {
    Palette palette;
    for (const char* appearance : {"light", "auto", "sepia"}) {
        palette.setAppearance(QString::fromLatin1(appearance));
        EXPECT_FALSE(palette.dark()) << appearance;
    }
}

TEST(PaletteTest, TheThemeOfEveryEngineIsTheSharedPalette) {
    Palette palette;
    palette.setAppearance(QStringLiteral("dark"));
    // Shared before an engine is prepared, so that the Theme singleton resolves to this object.
    Palette::share(&palette);
    // QML singletons exist once for each engine, so a second engine shows that both receive the
    // same object and not a palette of their own.
    for (int engineNumber = 1; engineNumber <= 2; ++engineNumber) {
        QQmlEngine engine;
        Parlo::QmlTypes::prepare(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Parlo\nQtObject { property QtObject theme: Theme }",
                          QUrl());
        // create() hands ownership to the caller. Being declared after the engine, the object is
        // destroyed before it.
        const std::unique_ptr<QObject> object(component.create());
        ASSERT_TRUE(object) << component.errorString().toStdString();
        EXPECT_EQ(object->property("theme").value<QObject*>(), &palette) << engineNumber;
    }
    // The palette lives on this test's stack, so the shared pointer must be cleared before it
    // goes.
    Palette::share(nullptr);
}

TEST(PaletteTest, TheDesktopsPreferenceWinsOverItsPaletteUnlessTheAppearanceIsSet) {
    using Scheme = Parlo::ColorSchemePortal::Scheme;
    struct Case {
        const char* appearance;
        // Empty when there is no answer from the portal; the palette then decides, just as it does
        // for noPreference.
        std::optional<Scheme> portal;
        bool paletteIsDark;
        bool dark;
    };
    // An explicit "light" or "dark" beats everything. For other values a definite portal answer
    // wins over the palette: "auto" with a dark portal and a light palette gives dark. "sepia"
    // shows that an unknown appearance is treated like "auto".
    const Case cases[] = {
        {"auto", Scheme::dark, false, true},        {"auto", Scheme::light, true, false},
        {"auto", Scheme::noPreference, true, true}, {"auto", Scheme::noPreference, false, false},
        {"auto", std::nullopt, true, true},         {"auto", std::nullopt, false, false},
        {"light", Scheme::dark, true, false},       {"dark", Scheme::light, false, true},
        {"sepia", Scheme::dark, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            Palette::resolveDark(QString::fromLatin1(c.appearance), c.portal, c.paletteIsDark),
            c.dark)
            << c.appearance << " portal " << (c.portal ? int(*c.portal) : -1) << " palette "
            << c.paletteIsDark;
}

TEST(PaletteTest, PortalValuesBeyondTheKnownOnesMeanNoPreference) {
    using Parlo::ColorSchemePortal;
    EXPECT_EQ(ColorSchemePortal::fromValue(0), ColorSchemePortal::Scheme::noPreference);
    EXPECT_EQ(ColorSchemePortal::fromValue(1), ColorSchemePortal::Scheme::dark);
    EXPECT_EQ(ColorSchemePortal::fromValue(2), ColorSchemePortal::Scheme::light);
    // 7 stands for any value outside the known ones; it must not be taken for dark or light.
    EXPECT_EQ(ColorSchemePortal::fromValue(7), ColorSchemePortal::Scheme::noPreference);
}

} // namespace
