/*
 * Transcribes segments while more are being added, then joins the results. The coroutines send and
 * closeAfter are static and hold the Shared state by shared_ptr, so they can finish after this
 * object is gone. finish waits on a Deferred kept in Shared, which notify resolves; once `closed`
 * is set, new segments and late answers are dropped.
 */
#include "AccurateTranscript.h"

#include <algorithm>
#include <utility>

namespace ParloCore {

void AccurateTranscript::Shared::notify() {
    // Emptied before resolving, so that if the waiter resumes at once and stores a new Deferred,
    // that one is not wiped.
    if (std::optional<Deferred<>> waiting = std::exchange(change, std::nullopt))
        waiting->resolve();
}

AccurateTranscript::AccurateTranscript(SegmentTranscriber& transcriber, Clock& clock,
                                       QString language, QStringList terms)
    : transcriber_(transcriber)
    , clock_(clock)
    , language_(std::move(language))
    , terms_(std::move(terms))
    , shared_(std::make_shared<Shared>()) {}

AccurateTranscript::~AccurateTranscript() {
    // Set before notify, so that a finish still waiting sees it on waking and returns with what
    // has arrived.
    shared_->closed = true;
    shared_->notify();
}

void AccurateTranscript::addSegment(QByteArray wav, QString instantText) {
    addSegment(std::move(wav));
    setLastSegmentInstantText(std::move(instantText));
}

void AccurateTranscript::addSegment(QByteArray wav) {
    if (shared_->closed)
        return;
    shared_->segments.push_back({QString(), std::nullopt, false});
    // An index is passed because a later push_back may move the vector's elements; send looks the
    // segment up only after its wait.
    send(transcriber_, shared_, shared_->segments.size() - 1, std::move(wav), language_, terms_);
}

void AccurateTranscript::setLastSegmentInstantText(QString instantText) {
    if (!shared_->closed && !shared_->segments.empty())
        shared_->segments.back().instantText = std::move(instantText);
}

std::size_t AccurateTranscript::segmentCount() const {
    return shared_->segments.size();
}

QCoro::Task<> AccurateTranscript::send(SegmentTranscriber& transcriber,
                                       std::shared_ptr<Shared> shared, std::size_t index,
                                       QByteArray wav, QString language, QStringList terms) {
    std::optional<QString> answer;
    try {
        answer =
            co_await transcriber.transcribe(std::move(wav), std::move(language), std::move(terms));
    } catch (...) {
        // The segment keeps its instant text.
    }
    if (shared->closed)
        co_return;
    Segment& segment = shared->segments[index];
    segment.answer = std::move(answer);
    // Set after a failure too, otherwise finish would wait out the whole bound for a segment that
    // will get no answer.
    segment.settled = true;
    shared->notify();
}

QCoro::Task<> AccurateTranscript::closeAfter(Clock& clock, std::shared_ptr<Shared> shared,
                                             std::chrono::milliseconds bound, Deferred<> timeUp) {
    co_await clock.settleAfter(bound, timeUp);
    shared->notify();
}

QCoro::Task<AccurateTranscript::Result>
AccurateTranscript::finish(std::chrono::milliseconds bound) {
    // A local copy, because this object may be destroyed while the coroutine is suspended; nothing
    // after the wait touches its members.
    const std::shared_ptr<Shared> shared = shared_;
    const auto allSettled = [&shared] {
        return std::ranges::all_of(shared->segments,
                                   [](const Segment& segment) { return segment.settled; });
    };
    Deferred<> timeUp;
    if (!allSettled())
        closeAfter(clock_, shared, bound, timeUp);
    // Each wake-up may mean just one settled segment, so the conditions are tested again and a
    // fresh Deferred is stored for every wait.
    while (!allSettled() && !timeUp.isSettled() && !shared->closed) {
        Deferred<> change;
        shared->change = change;
        co_await change;
    }
    shared->closed = true;
    // Ends the wait for the bound when the segments settled first.
    timeUp.resolve();
    Result result;
    QStringList texts;
    for (const Segment& segment : shared->segments) {
        // An empty answer is still an answer: it adds no text and does not count as a fallback.
        // Answers "a " and "" around a failed segment with instant text "b" give "a b", with
        // usedInstantText true.
        const QString text = segment.answer ? segment.answer->trimmed() : segment.instantText;
        result.usedInstantText = result.usedInstantText || !segment.answer;
        if (!text.isEmpty())
            texts << text;
    }
    result.text = texts.join(u' ');
    co_return result;
}

} // namespace ParloCore
