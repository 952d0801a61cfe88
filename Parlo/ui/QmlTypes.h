#pragma once

class QQmlEngine;

namespace Parlo {

class Palette;

// The `Parlo` QML module: its views (compiled into the Parlo library's resources under
// qrc:/Parlo/) and the C++ types they use.
struct QmlTypes {
    // Registers the C++ types once per process. `palette` becomes the singleton `Theme`: QtQuick
    // has a `Palette` type of its own that would shadow it.
    static void registerTypes(Palette* palette);
    // Lets `engine` find the module's views.
    static void prepare(QQmlEngine& engine);
};

} // namespace Parlo
