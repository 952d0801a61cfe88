/*
 * Keeps a subscribed libpulse context and turns its events into calls of onChange_. The context's
 * callbacks run on libpulse's thread and go through changed(), which queues the call to the thread
 * of receiver_. A lost connection arms a one-second timer that leads back to connect().
 */
#include "SoundServerWatch.h"

#include <pulse/pulseaudio.h>

#include <QMetaObject>

namespace Parlo {

namespace {

constexpr pa_usec_t reconnectDelay = 1'000'000;

} // namespace

SoundServerWatch::SoundServerWatch(std::function<void()> onChange)
    : onChange_(std::move(onChange))
    , loop_(pa_threaded_mainloop_new()) {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    connect();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_start(loop_);
}

SoundServerWatch::~SoundServerWatch() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    if (context_) {
        // Callbacks go first: disconnecting moves the context to the terminated state, which would
        // otherwise report a change and arm a reconnect during teardown.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    // Stopping waits for the loop's thread, which needs the lock to finish, so it must be called
    // unlocked.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void SoundServerWatch::connect() {
    // On a reconnect the old context has already failed or terminated; it is silenced and released
    // before a new one takes its place.
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_unref(context_);
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Parlo");
    if (!context_)
        return;
    pa_context_set_state_callback(context_, &SoundServerWatch::stateChanged, this);
    // Waits for a server that is not there yet instead of failing.
    pa_context_connect(context_, nullptr,
                       pa_context_flags_t(PA_CONTEXT_NOAUTOSPAWN | PA_CONTEXT_NOFAIL), nullptr);
}

void SoundServerWatch::changed() {
    QMetaObject::invokeMethod(
        &receiver_,
        [this] {
            if (onChange_)
                onChange_();
        },
        Qt::QueuedConnection);
}

void SoundServerWatch::stateChanged(pa_context* context, void* self) {
    auto* watch = static_cast<SoundServerWatch*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(
            context,
            [](pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* s) {
                serverEvent(c, int(type), index, s);
            },
            self);
        pa_operation_unref(pa_context_subscribe(
            context,
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr));
        // Changes made before the subscription send no event, so becoming ready counts as a change
        // itself.
        watch->changed();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        watch->changed();
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(watch->loop_);
        timeval when{};
        // The timer takes an absolute time: now plus 1,000,000 µs. Reconnecting later also keeps
        // connect() from releasing the context inside its own state callback.
        api->time_new(api, pa_timeval_add(pa_gettimeofday(&when), reconnectDelay),
                      &SoundServerWatch::reconnectDue, self);
        break;
    }
    default:
        break;
    }
}

void SoundServerWatch::serverEvent(pa_context*, int, unsigned, void* self) {
    static_cast<SoundServerWatch*>(self)->changed();
}

void SoundServerWatch::reconnectDue(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                                    void* self) {
    api->time_free(event);
    static_cast<SoundServerWatch*>(self)->connect();
}

} // namespace Parlo
