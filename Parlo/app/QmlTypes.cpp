/*
 * Makes the palette and the view model known to QML as module Parlo 1.0, and lets an engine find
 * modules in the resources. QML can name CaptureViewModel but not create one.
 */
#include "QmlTypes.h"

#include "CaptureViewModel.h"
#include "Palette.h"

#include <QQmlEngine>

namespace Parlo {

void QmlTypes::registerTypes(Palette* palette) {
    const char* uri = "Parlo";
    qmlRegisterSingletonInstance(uri, 1, 0, "Theme", palette);
    qmlRegisterUncreatableType<CaptureViewModel>(uri, 1, 0, "CaptureViewModel",
                                                 QStringLiteral("Given by the capture panel"));
}

void QmlTypes::prepare(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
}

} // namespace Parlo
