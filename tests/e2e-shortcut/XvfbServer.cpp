/*
 * Starts an Xvfb process on a display number from 90 to 199 and stops it on destruction. The
 * constructor does all the searching: it passes over numbers with a lock file or socket, launches
 * Xvfb on the next one and counts it as running once a client connection succeeds. Callers check
 * running() first, since displayName() is set before the outcome is known.
 */
#include "XvfbServer.h"

#include <QFile>
#include <QThread>
#include <X11/Xlib.h>

namespace ParloTesting {

namespace {

bool canConnect(const QByteArray& name) {
    Display* display = XOpenDisplay(name.constData());
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace

XvfbServer::XvfbServer() {
    for (int number = 90; number < 200 && !running_; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
            QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            continue;
        displayName_ = ":" + QByteArray::number(number);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("Xvfb"),
                       {QString::fromLatin1(displayName_), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("800x600x24")});
        // A failed launch ends the search, since another display number would not make the program
        // start.
        if (!process_.waitForStarted(5000))
            return;
        for (int attempt = 0; attempt < 100 && !running_; ++attempt) {
            if (process_.state() != QProcess::Running)
                break; // that display was taken after all: try the next one
            // A started process may not accept connections yet, so it gets up to 100 tries, 50 ms
            // apart.
            QThread::msleep(50);
            running_ = canConnect(displayName_);
        }
        if (!running_ && process_.state() == QProcess::Running) {
            process_.kill();
            // The process has to be over before the next round, because QProcess refuses to start
            // while one is running.
            process_.waitForFinished();
        }
    }
}

XvfbServer::~XvfbServer() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // A terminated X server can remove its lock file and socket; killing it at once could leave
    // them behind, and the constructor would then skip that number.
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished();
    }
}

} // namespace ParloTesting
