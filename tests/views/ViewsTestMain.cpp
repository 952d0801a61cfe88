/*
 * Runs the QML tests under QUICK_TEST_SOURCE_DIR with a setup object whose slots Qt Quick Test
 * finds by name.
 */
#include "Parlo/ui/Palette.h"
#include "Parlo/ui/QmlTypes.h"
#include "ViewHarness.h"
#include "support/QuickTestRun.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Gives every test file's engine the Parlo module and the `ParloTest.ViewHarness` type.
class ViewsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        palette_ = new Parlo::Palette(this);
        // Set before the palette is shared, so views do not start from another appearance.
        palette_->setAppearance(QStringLiteral("light"));
        Parlo::Palette::share(palette_);
        qmlRegisterType<ViewHarness>("ParloTest", 1, 0, "ViewHarness");
    }

    void qmlEngineAvailable(QQmlEngine* engine) { Parlo::QmlTypes::prepare(*engine); }

private:
    Parlo::Palette* palette_ = nullptr;
};

int main(int argc, char** argv) {
    // Outlives the run, and with it the palette, which is its child.
    ViewsTestSetup setup;
    return ParloTesting::runQuickTests(argc, argv, "views", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "ViewsTestMain.moc"
