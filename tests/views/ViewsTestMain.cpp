/*
 * Runs the QML view tests with a fixed light palette. Qt Quick Test finds the setup slots by name
 * and calls applicationAvailable before it makes an engine, so the palette and the type are there
 * when QML loads.
 */
#include "Parlo/ui/Palette.h"
#include "Parlo/ui/QmlTypes.h"
#include "ViewHarness.h"

#include <QQmlEngine>
#include <QtQuickTest>

// Gives every test file's engine the Parlo module and the `ParloTest.ViewHarness` type.
class ViewsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        palette_ = new Parlo::Palette(this);
        palette_->setAppearance(QStringLiteral("light"));
        Parlo::Palette::share(palette_);
        qmlRegisterType<ViewHarness>("ParloTest", 1, 0, "ViewHarness");
    }

    void qmlEngineAvailable(QQmlEngine* engine) { Parlo::QmlTypes::prepare(*engine); }

private:
    Parlo::Palette* palette_ = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(views, ViewsTestSetup)

#include "ViewsTestMain.moc"
