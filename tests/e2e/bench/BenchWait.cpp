/*
 * Waits that let this thread's Qt events go on: the poll loop tests its condition, spends 5 ms in
 * a nested event loop and tests again until the deadline passes.
 */
#include "BenchWait.h"

#include "BenchError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace ParloBench {

void pause(int milliseconds) {
    if (milliseconds <= 0)
        return;
    if (QCoreApplication::instance() == nullptr) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void waitUntil(const std::function<bool()>& ready, int timeoutMs, const QString& what) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so even a timeout of 0 gives it one chance.
    while (!ready()) {
        if (deadline.hasExpired())
            throw BenchError(
                QStringLiteral("timed out after %1 ms waiting for %2").arg(timeoutMs).arg(what));
        pause(5);
    }
}

} // namespace ParloBench
