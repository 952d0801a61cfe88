/*
 * Carries a signal from the handler to the event loop through a pipe: the handler writes the
 * signal number as one byte, the notifier wakes, and readPipe emits it. The handler is a plain
 * function, so it finds the pipe through the file-wide writeEnd.
 */
#include "QuitSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Parlo {

namespace {
constexpr int handledSignals[] = {SIGTERM, SIGINT};
volatile sig_atomic_t writeEnd = -1;

void onSignal(int signalNumber) {
    // write() may change errno under the interrupted code, so the old value is put back.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent) {
    int ends[2];
    // Non-blocking ends keep the handler from stalling on a full pipe and let readPipe's loop stop
    // at an empty one.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (readEnd_ < 0)
        return;
    // Default handling returns before the pipe closes, so that later signals no longer reach the
    // handler.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    notifier_.reset();
    ::close(writeEnd);
    writeEnd = -1;
    ::close(readEnd_);
}

void QuitSignals::readPipe() {
    unsigned char byte = 0;
    while (::read(readEnd_, &byte, 1) == 1)
        emit quitRequested(byte);
}

} // namespace Parlo
