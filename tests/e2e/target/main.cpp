/*
 * Turns the command line into a window and, if wanted, a listening socket, then runs the event
 * loop until the program ends. Title and file mirroring are applied before the window is shown,
 * and the server is built on the finished window. A socket that cannot be opened ends the program
 * with 1 before the loop starts.
 */
#include "TargetServer.h"
#include "TargetWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("parlo_bench_target"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Text fields for desktop scenarios to type into."));
    parser.addHelpOption();
    const QCommandLineOption socketOption(
        QStringLiteral("socket"), QStringLiteral("Local socket for report and focus requests."),
        QStringLiteral("path"));
    parser.addOption(socketOption);
    const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("Window title."),
                                         QStringLiteral("title"));
    parser.addOption(titleOption);
    const QCommandLineOption textOption(
        QStringLiteral("text-out"),
        QStringLiteral("File the area's text is written to after every change."),
        QStringLiteral("path"));
    parser.addOption(textOption);
    const QCommandLineOption focusOption(
        QStringLiteral("focus-out"),
        QStringLiteral("File that says whether the window has the focus and how often it lost it."),
        QStringLiteral("path"));
    parser.addOption(focusOption);
    // Ends the program itself for --help or an unknown option.
    parser.process(app);

    TargetWindow window;
    if (parser.isSet(titleOption))
        window.setWindowTitle(parser.value(titleOption));
    // Mirroring needs both paths; one alone has no effect. The window is not shown yet, so the
    // focus file starts as "0 0".
    if (parser.isSet(textOption) && parser.isSet(focusOption))
        window.mirrorArea(parser.value(textOption), parser.value(focusOption));
    window.show();
    TargetServer server(window);
    if (parser.isSet(socketOption) && !server.listen(parser.value(socketOption))) {
        std::fprintf(stderr, "cannot listen on %s: %s\n", qPrintable(parser.value(socketOption)),
                     qPrintable(server.errorString()));
        return 1;
    }
    return QApplication::exec();
}
