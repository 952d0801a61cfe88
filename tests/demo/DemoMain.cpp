/*
 * Shows the capture panel in one state picked on the command line, either until the application
 * quits or just long enough to save a picture of it. The options first set up the shared palette,
 * then the scenario's undo hint, and then the state is played. An unknown state ends the program
 * with 2 before the event loop starts; a screenshot run ends with 0 if the image was saved and 1
 * if not.
 */
#include "DemoScenario.h"

#include "Parlo/ui/Palette.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickView>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("parlo-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Parlo's capture panel over fake services."));
    parser.addHelpOption();
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("State to show: %1.")
                                       .arg(DemoScenario::stateNames().join(QStringLiteral(", "))),
                                   QStringLiteral("name"), QStringLiteral("preview"));
    const QCommandLineOption appearance(QStringLiteral("appearance"),
                                        QStringLiteral("light, dark or auto."),
                                        QStringLiteral("appearance"), QStringLiteral("auto"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the panel to <file> and quit."),
                                        QStringLiteral("file"));
    const QCommandLineOption undoHint(QStringLiteral("undo-hint"),
                                      QStringLiteral("How the undo offer says to undo by key."),
                                      QStringLiteral("text"));
    parser.addOptions({state, appearance, screenshot, undoHint});
    parser.process(app);

    // Shared by address, so it is declared before the scenario and destroyed after it.
    Parlo::Palette palette;
    palette.setAppearance(parser.value(appearance));
    Parlo::Palette::share(&palette);

    DemoScenario scenario;
    scenario.viewModel().setUndoHint(parser.value(undoHint));
    if (!scenario.play(parser.value(state))) {
        std::fprintf(stderr, "Unknown state; one of: %s\n",
                     qPrintable(DemoScenario::stateNames().join(QStringLiteral(", "))));
        return 2;
    }

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        // Fires only once exec() runs, leaving the panel 1.5 s to appear and settle. `file` is
        // copied because its block has ended by then; the scenario lives until main() returns.
        QTimer::singleShot(1500, &app, [&scenario, file] {
            const QImage image = scenario.panel().window().grabWindow();
            QGuiApplication::exit(image.save(file) ? 0 : 1);
        });
    }
    return QGuiApplication::exec();
}
