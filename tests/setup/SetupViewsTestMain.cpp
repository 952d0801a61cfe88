#include "Parlo/ui/Palette.h"
#include "Parlo/ui/QmlTypes.h"
#include "SetupHarness.h"
#include "support/QuickTestRun.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// Gives every test file's engine the Parlo module and the `ParloTest.SetupHarness` type.
class SetupViewsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        // No test may ever reach the real autostart folder.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        palette_ = new Parlo::Palette(this);
        palette_->setAppearance(QStringLiteral("light"));
        Parlo::Palette::share(palette_);
        qmlRegisterType<SetupHarness>("ParloTest", 1, 0, "SetupHarness");
    }

    void qmlEngineAvailable(QQmlEngine* engine) { Parlo::QmlTypes::prepare(*engine); }

private:
    QTemporaryDir config_;
    Parlo::Palette* palette_ = nullptr;
};

int main(int argc, char** argv) {
    SetupViewsTestSetup setup;
    return ParloTesting::runQuickTests(argc, argv, "setup_views", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "SetupViewsTestMain.moc"
