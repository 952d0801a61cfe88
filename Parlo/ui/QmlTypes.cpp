/*
 * Makes the C++ types available to QML under the `Parlo` URI, version 1.0. registerTypes fills the
 * type registry shared by the whole process, whereas prepare configures a single engine. Both have
 * to happen before an engine loads QML that relies on them.
 */
#include "QmlTypes.h"

#include "Palette.h"
#include "Parlo/capture/CaptureViewModel.h"
#include "Parlo/library/DictionaryViewModel.h"
#include "Parlo/library/HistoryViewModel.h"
#include "ParloCore/store/Settings.h"

#include "Parlo/desktop/StartAtLogin.h"
#include "Parlo/setup/LiveSettingsRow.h"
#include "Parlo/setup/MirrorStatus.h"
#include "Parlo/setup/SetupModel.h"
#include "Parlo/shortcut/ShortcutRecording.h"

#include <QQmlEngine>

namespace Parlo {

void QmlTypes::registerTypes(Palette* palette) {
    const char* uri = "Parlo";
    // One palette for every engine (panel, Setup, Library): a registered singleton instance
    // would serve only the first engine that asks for it.
    qmlRegisterSingletonType<Palette>(uri, 1, 0, "Theme", [palette](QQmlEngine*, QJSEngine*) {
        // Without this the engine would own the object returned here and delete it on its own
        // destruction, leaving the other engines with a dangling pointer. The lambda holds a plain
        // pointer, so the palette must outlive the engines.
        QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
        return palette;
    });
    qmlRegisterUncreatableType<CaptureViewModel>(uri, 1, 0, "CaptureViewModel",
                                                 QStringLiteral("Given by the capture panel"));
    // Anonymous types cannot be named or created in QML, but the properties of instances handed
    // over from C++ can be used.
    qmlRegisterAnonymousType<ParloCore::ModelContext>(uri, 1);
    qmlRegisterAnonymousType<ParloCore::Settings>(uri, 1);
    qmlRegisterType<DictionaryViewModel>(uri, 1, 0, "DictionaryViewModel");
    qmlRegisterType<HistoryViewModel>(uri, 1, 0, "HistoryViewModel");

    const QString givenBySetup = QStringLiteral("Given by the Setup window");
    qmlRegisterUncreatableType<SetupModel>(uri, 1, 0, "SetupModel", givenBySetup);
    qmlRegisterUncreatableType<LiveSettingsRow>(uri, 1, 0, "LiveSettingsRow", givenBySetup);
    qmlRegisterUncreatableType<StartAtLogin>(uri, 1, 0, "StartAtLogin", givenBySetup);
    qmlRegisterUncreatableType<MirrorStatus>(uri, 1, 0, "MirrorStatus", givenBySetup);
    qmlRegisterType<ShortcutRecording>(uri, 1, 0, "ShortcutRecording");
}

void QmlTypes::prepare(QQmlEngine& engine) {
    // An engine looks for a module in a directory named after its URI, so `import Parlo` resolves
    // to qrc:/Parlo/.
    engine.addImportPath(QStringLiteral("qrc:/"));
}

} // namespace Parlo
