// The `parlo` executable. A key binding's `parlo --ptt …` needs only Qt Core and Qt D-Bus and is
// handled here, as are `--help` and `--version`; everything else runs the desktop application
// from its own library, so that the binding's process does not load the desktop's many
// libraries first. None of these needs a display.

#include "DesktopLoader.h"
#include "Parlo/instance/AppVersion.h"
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

constexpr char usage[] =
    "Usage: parlo [--autostart]\n"
    "       parlo --ptt press|release|toggle|cancel\n"
    "       parlo --help | --version\n"
    "\n"
    "Push-to-talk dictation: hold the shortcut (Right Ctrl by default), speak, let go, and\n"
    "Parlo types what you said at the cursor. Without options it starts in the tray, or shows\n"
    "Setup when it is already running.\n"
    "\n"
    "  --autostart   start as the session does at login (set by the login entry)\n"
    "  --ptt COMMAND hand a push-to-talk command to the running Parlo, for a desktop key\n"
    "                binding: press, release, toggle or cancel\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n";

bool isOption(int argc, char* argv[], const char* option) {
    return argc >= 2 && std::strcmp(argv[1], option) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (isOption(argc, argv, "--ptt"))
        return sendPushToTalk(argc, argv);
    if (isOption(argc, argv, "--help") || isOption(argc, argv, "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (isOption(argc, argv, "--version")) {
        std::printf("parlo %s\n", Parlo::appVersion);
        return 0;
    }
    return Parlo::DesktopLoader::run(argc, argv);
}
