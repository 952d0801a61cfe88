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
    parser.process(app);

    TargetWindow window;
    window.show();
    TargetServer server(window);
    if (parser.isSet(socketOption) && !server.listen(parser.value(socketOption))) {
        std::fprintf(stderr, "cannot listen on %s: %s\n", qPrintable(parser.value(socketOption)),
                     qPrintable(server.errorString()));
        return 1;
    }
    return QApplication::exec();
}
