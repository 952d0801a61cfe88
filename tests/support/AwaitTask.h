#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>

// Runs the event loop until `task` ends and rethrows its failure (QCoro::waitFor never returns
// when the task throws).
inline void awaitOrThrow(QCoro::Task<>& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}
