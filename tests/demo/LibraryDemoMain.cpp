/*
 * Opens the real library window over a store in a temporary directory, so that it can be looked at
 * or captured without a user's own data. The options are read first, because they decide the
 * palette, the sample rows and the tab. The window gets the store's main context and a factory
 * that builds a fake setup model. Given a screenshot file, the process grabs the window after a
 * delay and exits with 0 only if the image was saved.
 */
#include "LibrarySampleData.h"
#include "Parlo/library/LibraryWindow.h"
#include "Parlo/ui/Palette.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/Store.h"
#include "fakes/FakeSetupModel.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("parlo-library-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Parlo's Dictionary & History window over a temporary store."));
    parser.addHelpOption();
    const QCommandLineOption section(QStringLiteral("section"),
                                     QStringLiteral("dictionary or history."),
                                     QStringLiteral("name"), QStringLiteral("dictionary"));
    const QCommandLineOption appearance(QStringLiteral("appearance"),
                                        QStringLiteral("light, dark or auto."),
                                        QStringLiteral("appearance"), QStringLiteral("auto"));
    const QCommandLineOption empty(QStringLiteral("empty"), QStringLiteral("No sample data."));
    const QCommandLineOption historyOff(QStringLiteral("history-off"),
                                        QStringLiteral("Keep recent dictations off."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the window to <file> and quit."),
                                        QStringLiteral("file"));
    parser.addOptions({section, appearance, empty, historyOff, screenshot});
    parser.process(app);

    Parlo::Palette palette;
    palette.setAppearance(parser.value(appearance));
    Parlo::Palette::share(&palette);

    // Declared before the store and the window, so it is destroyed after them and the files stay
    // in place while the store is open.
    QTemporaryDir directory;
    const std::unique_ptr<ParloCore::Store> store = ParloCore::Store::open(directory.path());
    ParloCore::ModelContext& context = store->mainContext();
    if (!parser.isSet(empty))
        addLibrarySampleData(context, !parser.isSet(historyOff));

    Parlo::LibraryWindow window(context, [&] {
        auto setupModel = std::make_unique<FakeSetupModel>();
        // The real model answers after a moment; the strip shows "Checking…" until then.
        QTimer::singleShot(300, setupModel.get(), [&context, model = setupModel.get()] {
            // The model is the timer's context object, so the load is dropped if the model is
            // destroyed within the 300 ms. The raw pointer stays valid after the move below, as
            // only the ownership changes hands.
            model->load(ParloCore::fetchOrCreateSettings(context), {QStringLiteral("en-US")},
                        false);
        });
        return std::unique_ptr<QObject>(std::move(setupModel));
    });
    window.show();
    if (QQuickWindow* shown = window.window()) {
        if (QObject* view = shown->findChild<QObject*>(QStringLiteral("libraryView")))
            view->setProperty("tab", parser.value(section));
    }

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(1500, &app, [&window, file] {
            // Without a window the image stays null, which ends the process with exit code 1
            // instead of a crash.
            const QImage image = window.window() ? window.window()->grabWindow() : QImage();
            QGuiApplication::exit(!image.isNull() && image.save(file) ? 0 : 1);
        });
    }
    return QGuiApplication::exec();
}
