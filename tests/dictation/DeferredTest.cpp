/*
 * Checks that a Deferred resumes the waiters that came before its outcome and serves later ones at
 * once, for a value as for an error. collect is the waiter: it awaits a copy of the Deferred and
 * logs the value or the error text behind its own name.
 */
#include "ParloCore/dictation/Deferred.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace ParloCore;

namespace {

QCoro::Task<> collect(Deferred<int> deferred, std::vector<QString>& log, QString name) {
    try {
        const int value = co_await deferred;
        log.push_back(name + QString::number(value));
    } catch (const ServiceError& error) {
        log.push_back(name + error.description());
    }
}

} // namespace

TEST(Deferred, ResumesEveryWaiterInOrderWhenResolved) {
    Deferred<int> deferred;
    std::vector<QString> log;
    collect(deferred, log, QStringLiteral("a"));
    collect(deferred, log, QStringLiteral("b"));
    EXPECT_TRUE(log.empty());
    deferred.resolve(7);
    // The first outcome stands: 8 is dropped, and the waiter "c" added below still reads 7.
    deferred.resolve(8);
    EXPECT_EQ(log, (std::vector<QString>{"a7", "b7"}));
    collect(deferred, log, QStringLiteral("c"));
    EXPECT_EQ(log.back(), "c7");
}

TEST(Deferred, RethrowsTheRejectionToEveryWaiter) {
    Deferred<int> deferred;
    std::vector<QString> log;
    collect(deferred, log, QStringLiteral("a"));
    deferred.reject(std::make_exception_ptr(ServiceError(QStringLiteral("boom"))));
    collect(deferred, log, QStringLiteral("b"));
    EXPECT_EQ(log, (std::vector<QString>{"aboom", "bboom"}));
}
