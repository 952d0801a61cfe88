#pragma once

#include "Palette.h"

#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace Parlo {

// The palette as the QML singleton `Theme` (QtQuick has a `Palette` type of its own that would
// shadow it). The singleton is the palette given to Palette::share, whatever the engine: Qt 6.4
// would construct a fresh one per engine if the palette itself declared the singleton, because
// it is default-constructible.
struct ForeignPalette {
    Q_GADGET
    QML_FOREIGN(Parlo::Palette)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

public:
    // Null (an error in QML) before Palette::share.
    static Palette* create(QQmlEngine*, QJSEngine*) {
        Palette* palette = Palette::shared();
        if (palette)
            QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
        return palette;
    }
};

} // namespace Parlo
