#pragma once

class QQmlEngine;

namespace Parlo {

// The `Parlo` QML module: its views (compiled into the Parlo library's resources under
// qrc:/Parlo/) and the C++ types they use, registered by the code qmltyperegistrar generates
// from the types' QML_ELEMENT declarations when an engine first imports the module.
struct QmlTypes {
    // Lets `engine` find the module's views and types, and gives their buttons the accessible
    // interface that reports their states (ButtonAccessible).
    static void prepare(QQmlEngine& engine);
};

} // namespace Parlo
