// The `parlo` executable. A key binding's `parlo --ptt …` needs only Qt Core and Qt D-Bus and is
// handled here; everything else runs the desktop application from its own library, so that the
// binding's process does not load the desktop's many libraries first.

#include "DesktopLoader.h"
#include "Parlo/instance/PushToTalkCommand.h"
#include "Parlo/instance/PushToTalkSender.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

// `parlo --ptt press|release|toggle|cancel|undo`: what a desktop's key binding runs. Hands the
// command to the running Parlo and ends; needs no display.
int sendPushToTalk(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3 || !Parlo::parsePushToTalkCommand(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "Usage: parlo --ptt press|release|toggle|cancel|undo\n");
        return 2;
    }
    const QString error = Parlo::PushToTalkSender::send(QString::fromLocal8Bit(argv[2]));
    if (error.isEmpty())
        return 0;
    std::fprintf(stderr, "parlo: %s\n", qPrintable(error));
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "--ptt") == 0)
        return sendPushToTalk(argc, argv);
    return Parlo::DesktopLoader::run(argc, argv);
}
