// stand-in-whisper-server: takes whisper.cpp's server options and behaves as that server does
// where Parlo relies on it, answering with StandInWhisperServer. The model must be a ggml file
// (its first four bytes "lmgg"), else it says "error: failed to initialize whisper context" and
// exits with 3; it loads for PARLO_STAND_IN_LOAD_MS milliseconds (200 unless set) before it binds
// its port; a port it can't bind ends it with 1 after the model loaded; an unknown option prints
// the usage and exits with 0. It answers every segment with "Whisper heard this.", after
// PARLO_STAND_IN_ANSWER_MS milliseconds when set. It binds with SO_REUSEPORT, as whisper.cpp's HTTP
// library does.
#include "StandInWhisperServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Options {
    QString model = QStringLiteral("models/ggml-base.en.bin");
    QString host = QStringLiteral("127.0.0.1");
    int port = 8080;
};

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s [-m FNAME] [--host HOST] [--port N] [-t N] [-l LANG]\n",
                 program);
    return 0;
}

bool isGgml(const QString& path) {
    QFile model(path);
    return model.open(QIODevice::ReadOnly) && model.read(4) == "lmgg";
}

// -1 when the port can't be had.
int listeningSocket(const QString& host, int port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1 ||
        ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(descriptor, 16) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList arguments = app.arguments();
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString& option = arguments[at];
        const bool takesValue = option == u"-m" || option == u"--model" || option == u"--host" ||
                                option == u"--port" || option == u"-t" || option == u"--threads" ||
                                option == u"-l" || option == u"--language";
        if (!takesValue || at + 1 >= arguments.size())
            return usage(argv[0]);
        const QString value = arguments[++at];
        if (option == u"-m" || option == u"--model")
            options.model = value;
        else if (option == u"--host")
            options.host = value;
        else if (option == u"--port")
            options.port = value.toInt();
    }
    if (!isGgml(options.model)) {
        std::fprintf(stderr, "error: failed to initialize whisper context\n");
        return 3;
    }
    bool timed = false;
    const int loadMs = qEnvironmentVariableIntValue("PARLO_STAND_IN_LOAD_MS", &timed);
    QThread::msleep(static_cast<unsigned long>(timed ? loadMs : 200));
    const int descriptor = listeningSocket(options.host, options.port);
    if (descriptor < 0) {
        std::fprintf(stderr, "couldn't bind to server socket: hostname=%s port=%d\n",
                     qPrintable(options.host), options.port);
        return 1;
    }
    ParloTesting::StandInWhisperServer server(
        ParloTesting::FakeModelRuntime::ListeningSocket{descriptor});
    server.setFallbackAnswer(
        {QStringLiteral("Whisper heard this."),
         std::chrono::milliseconds(qEnvironmentVariableIntValue("PARLO_STAND_IN_ANSWER_MS")), 200});
    std::printf("whisper server listening at http://%s:%d\n", qPrintable(options.host),
                options.port);
    std::fflush(stdout);
    return app.exec();
}
