/*
 * Runs the library view tests written in QML. Qt Quick Test calls the setup's slots by name, first
 * once the application exists and then for each new engine, so the shared palette and the test
 * types are in place before a test file is loaded.
 */
#include "LibraryHarness.h"
#include "Parlo/ui/Palette.h"
#include "Parlo/ui/QmlTypes.h"
#include "support/QuickTestRun.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Gives every test file's engine the Parlo module and the `ParloTest.LibraryHarness` type.
class LibraryViewsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        palette_ = new Parlo::Palette(this);
        palette_->setAppearance(QStringLiteral("light"));
        Parlo::Palette::share(palette_);
        qmlRegisterType<LibraryHarness>("ParloTest", 1, 0, "LibraryHarness");
        // QML meets this type only through the harness's `setupModel` property and can't make one
        // itself.
        qmlRegisterUncreatableType<FakeSetupModel>("ParloTest", 1, 0, "FakeSetupModel",
                                                   QStringLiteral("Given by the harness"));
    }

    void qmlEngineAvailable(QQmlEngine* engine) { Parlo::QmlTypes::prepare(*engine); }

private:
    Parlo::Palette* palette_ = nullptr;
};

int main(int argc, char** argv) {
    LibraryViewsTestSetup setup;
    return ParloTesting::runQuickTests(argc, argv, "library_views", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "LibraryViewsTestMain.moc"
