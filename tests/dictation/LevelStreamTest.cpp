/*
 * Checks a stream that hands levels from a producer, possibly on another thread, to a coroutine
 * awaiting next(). drain() collects values until next() returns nothing, which happens after
 * finish(), and processEventsUntil() turns the event loop so that the waiting coroutine can
 * resume.
 */
#include "ParloCore/dictation/LevelStream.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace ParloCore;

namespace {

// seen and ended are references used after a suspension, so they must outlive the coroutine.
QCoro::Task<> drain(std::shared_ptr<LevelStream> stream, std::vector<float>& seen, bool& ended) {
    while (const auto level = co_await stream->next())
        seen.push_back(*level);
    ended = true;
}

void processEventsUntil(const bool& done) {
    QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(LevelStream, KeepsOnlyTheNewestValue) {
    auto stream = std::make_shared<LevelStream>();
    stream->push(0.1f);
    stream->push(0.2f);
    stream->push(0.3f);
    std::vector<float> seen;
    bool ended = false;
    drain(stream, seen, ended);
    EXPECT_EQ(seen, std::vector<float>{0.3f});
    stream->finish();
    stream->push(0.9f);
    processEventsUntil(ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(seen, std::vector<float>{0.3f});
}

TEST(LevelStream, ProducerOnAnotherThreadDeliversInOrderUntilFinished) {
    auto stream = std::make_shared<LevelStream>();
    std::vector<float> seen;
    bool ended = false;
    drain(stream, seen, ended);

    auto push = stream->producer();
    std::thread producer([push, stream] {
        for (int i = 1; i <= 20000; ++i)
            push(float(i));
        stream->finish();
    });
    processEventsUntil(ended);
    producer.join();

    EXPECT_TRUE(ended);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // A value may be replaced before it is read, so the count has only an upper bound.
    EXPECT_LE(seen.size(), 20000u);
}

TEST(LevelStream, ProducerMayOutliveTheStream) {
    auto stream = std::make_shared<LevelStream>();
    auto push = stream->producer();
    stream.reset();
    // The test has given up its stream by now; the call must simply return.
    push(0.5f);
    SUCCEED();
}
