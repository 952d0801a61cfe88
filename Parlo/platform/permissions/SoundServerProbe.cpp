/*
 * Finds out whether recording is possible by holding one short libpulse conversation on a worker
 * thread: connect, ask for the default source's name, then look that source up. The result is
 * queued to the thread of context_, where it settles the answer that callers of check() await.
 * Callers that arrive while a question is open share its answer.
 */
#include "SoundServerProbe.h"

#include "ParloCore/dictation/Deferred.h"

#include <pulse/pulseaudio.h>

#include <QMetaObject>
#include <chrono>
#include <thread>

namespace Parlo {

namespace {

// Runs one blocking conversation with the server on the calling thread.
class Conversation {
public:
    MicrophoneStatus run() {
        pa_mainloop* loop = pa_mainloop_new();
        pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Parlo");
        pa_context_set_state_callback(context, &Conversation::stateChanged, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            done_ = true;
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(SoundServerProbe::timeoutMilliseconds);
        // The loop's steps are called one by one because prepare takes a wait limit, here 50,000
        // µs: with a silent server the deadline is still tested about every 50 ms.
        while (!done_ && std::chrono::steady_clock::now() < deadline) {
            if (pa_mainloop_prepare(loop, 50'000) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        pa_context_disconnect(context);
        pa_context_unref(context);
        pa_mainloop_free(loop);
        return hasSource_ ? MicrophoneStatus::authorized : MicrophoneStatus::denied;
    }

private:
    static void stateChanged(pa_context* context, void* self) {
        auto* conversation = static_cast<Conversation*>(self);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            pa_operation_unref(
                pa_context_get_server_info(context, &Conversation::serverInfo, self));
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            conversation->done_ = true;
            break;
        default:
            break;
        }
    }

    static void serverInfo(pa_context* context, const pa_server_info* info, void* self) {
        auto* conversation = static_cast<Conversation*>(self);
        if (!info || !info->default_source_name) {
            conversation->done_ = true;
            return;
        }
        pa_operation_unref(pa_context_get_source_info_by_name(context, info->default_source_name,
                                                              &Conversation::sourceInfo, self));
    }

    // Called with the source and then once more with `last` above zero to end the list. On an
    // error `last` is negative and `info` null, which leaves hasSource_ false.
    static void sourceInfo(pa_context*, const pa_source_info* info, int last, void* self) {
        auto* conversation = static_cast<Conversation*>(self);
        if (info)
            conversation->hasSource_ = true;
        if (last)
            conversation->done_ = true;
    }

    bool done_ = false;
    bool hasSource_ = false;
};

} // namespace

struct SoundServerProbe::Worker {
    std::thread thread;
    ParloCore::Deferred<MicrophoneStatus> answer;
};

SoundServerProbe::SoundServerProbe() = default;

// The thread posts to context_, so it must have ended before the members go; this can block for
// about the probe's timeout.
SoundServerProbe::~SoundServerProbe() {
    if (running_ && running_->thread.joinable())
        running_->thread.join();
}

QCoro::Task<MicrophoneStatus> SoundServerProbe::check() {
    if (!running_ || running_->answer.isSettled()) {
        // The old thread has already posted its answer, so the join is brief. Replacing a worker
        // whose std::thread is still joinable would end the program.
        if (running_ && running_->thread.joinable())
            running_->thread.join();
        auto worker = std::make_shared<Worker>();
        worker->thread = std::thread([this, answer = worker->answer] {
            const auto status = Conversation().run();
            QMetaObject::invokeMethod(
                &context_, [answer, status]() mutable { answer.resolve(status); },
                Qt::QueuedConnection);
        });
        running_ = std::move(worker);
    }
    // Kept in the coroutine, as a later check may replace running_ while this one waits.
    const auto answer = running_->answer;
    co_return co_await answer;
}

} // namespace Parlo
