/*
 * Opens a recording in steps, each started from the callback of the one before: the context
 * becomes ready, the default source is looked up, a stream in that source's format is opened, and
 * its ready state reports the start. Buffers then go from the read callback straight to the
 * handler. The loop's lock guards the state that the caller's thread and the loop's thread share.
 * `finish` drains a ready stream up to a byte target and leaves the loop running; `stop` tears
 * everything down and waits for the loop's thread, so it must be called from another thread.
 */
#include "PulseCapture.h"

#include <pulse/pulseaudio.h>

namespace Parlo {

namespace {

// Holds the loop's lock for one scope. Callbacks on the loop's own thread already run with the
// lock held and must not take it this way.
struct Locked {
    explicit Locked(pa_threaded_mainloop* loop)
        : loop(loop) {
        pa_threaded_mainloop_lock(loop);
    }
    ~Locked() { pa_threaded_mainloop_unlock(loop); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    pa_threaded_mainloop* loop;
};

} // namespace

PulseCapture::~PulseCapture() {
    stop();
}

// Code 0 would read as success, so it is described as the unknown error instead.
QString PulseCapture::describe(int error) {
    return QString::fromUtf8(pa_strerror(error ? error : PA_ERR_UNKNOWN));
}

void PulseCapture::start(BufferHandler handler, Started onStarted) {
    stop();
    loop_ = pa_threaded_mainloop_new();
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
        stop();
        onStarted(describe(PA_ERR_INTERNAL));
        return;
    }
    // The loop's thread already runs, so the fields are filled under its lock, and before
    // connecting, which can set off the first callbacks.
    Locked locked(loop_);
    handler_ = std::move(handler);
    onStarted_ = std::move(onStarted);
    interruption_.clear();
    recording_ = false;
    bytesRead_ = 0;
    connectContext();
}

// Everything below runs with the loop's lock held: on the loop's thread in a callback, or
// under `Locked`.

void PulseCapture::connectContext() {
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Parlo");
    if (!context_) {
        reportStarted(describe(PA_ERR_INTERNAL));
        return;
    }
    pa_context_set_state_callback(
        context_,
        [](pa_context*, void* self) { static_cast<PulseCapture*>(self)->onContextState(); }, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        reportStarted(describe(pa_context_errno(context_)));
}

void PulseCapture::onContextState() {
    const auto state = pa_context_get_state(context_);
    // A context that failed or ended delivers no more audio, so a drain in progress is completed
    // here instead of waiting for its timer. The other two calls do nothing if the stream was not
    // recording or the start was already reported.
    if (!PA_CONTEXT_IS_GOOD(state)) {
        noteBreak(PA_ERR_CONNECTIONTERMINATED);
        reportStarted(describe(pa_context_errno(context_)));
        if (draining_)
            completeDrain();
        return;
    }
    if (state != PA_CONTEXT_READY || stream_)
        return;
    // The callback gets the source with eol 0, then a closing call with a positive eol; a failure
    // has a negative one. After a source opened the stream, the closing call finds stream_ set and
    // reports nothing.
    pa_operation* operation = pa_context_get_source_info_by_name(
        context_, "@DEFAULT_SOURCE@",
        [](pa_context* context, const pa_source_info* info, int eol, void* data) {
            auto* capture = static_cast<PulseCapture*>(data);
            if (info && eol == 0)
                capture->openStream(static_cast<int>(info->sample_spec.rate),
                                    info->sample_spec.channels);
            else if (!capture->stream_)
                capture->reportStarted(
                    describe(eol < 0 ? pa_context_errno(context) : PA_ERR_NOENTITY));
        },
        this);
    if (!operation)
        reportStarted(describe(pa_context_errno(context_)));
    else
        pa_operation_unref(operation);
}

void PulseCapture::openStream(int rate, int channels) {
    // Once the start has been reported, for instance as failed, a late source answer must not open
    // a stream.
    if (stream_ || !onStarted_)
        return;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(rate),
                              static_cast<uint8_t>(channels)};
    stream_ = pa_stream_new(context_, "Dictation", &spec, nullptr);
    if (!stream_) {
        reportStarted(describe(pa_context_errno(context_)));
        return;
    }
    rate_ = rate;
    channels_ = channels;
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* self) { static_cast<PulseCapture*>(self)->onStreamState(); },
        this);
    pa_stream_set_read_callback(stream_, &PulseCapture::onRead, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    // At 48000 Hz in stereo, 100 ms are 4800 frames of 8 bytes, so 38400 bytes.
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(100 * PA_USEC_PER_MSEC, &spec));
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_record(stream_, nullptr, &attributes, flags) < 0)
        reportStarted(describe(pa_context_errno(context_)));
}

void PulseCapture::onStreamState() {
    const auto state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY) {
        recording_ = true;
        const char* source = pa_stream_get_device_name(stream_);
        sourceName_ = source ? QString::fromUtf8(source) : QString();
        reportStarted({});
    } else if (!PA_STREAM_IS_GOOD(state)) {
        noteBreak(PA_ERR_KILLED);
        reportStarted(describe(pa_context_errno(context_)));
        if (draining_)
            completeDrain();
    }
}

// A stream that had been recording and ended before `finish` or `stop` broke off.
void PulseCapture::noteBreak(int fallback) {
    // Before the stream is ready a failure belongs to the start, not to a break. The first reason
    // is kept, because context and stream can both report the same loss.
    if (!recording_ || !interruption_.isEmpty())
        return;
    const int error = context_ ? pa_context_errno(context_) : 0;
    interruption_ = describe(error ? error : fallback);
}

QString PulseCapture::interruption() const {
    // Without a loop no other thread writes the text. `stop` leaves it in place, so it can still
    // be read afterwards.
    if (!loop_)
        return interruption_;
    Locked locked(loop_);
    return interruption_;
}

void PulseCapture::reportStarted(const QString& error) {
    // Emptying the member before the call makes later reports do nothing, so each start is
    // answered once.
    if (Started started = std::exchange(onStarted_, nullptr))
        started(error);
}

void PulseCapture::onRead(pa_stream* stream, std::size_t, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0) {
        if (bytes == 0)
            break;
        // Null data with a size is a hole in the recording: the handler gets nothing, but the
        // bytes still count, because the drain target is derived from stream time, which includes
        // them.
        if (data) {
            const std::size_t frames = bytes / (sizeof(float) * capture->channels_);
            capture->handler_(static_cast<const float*>(data), frames, capture->channels_,
                              capture->rate_);
        }
        capture->bytesRead_ += bytes;
        pa_stream_drop(stream);
    }
    // Checked after the loop, since completing the drain releases the stream that the loop reads
    // from.
    if (capture->draining_ && capture->targetKnown_ && capture->bytesRead_ >= capture->drainTarget_)
        capture->completeDrain();
}

void PulseCapture::finish(Drained onDrained) {
    if (!loop_) {
        onDrained();
        return;
    }
    {
        Locked locked(loop_);
        if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY) {
            draining_ = true;
            // Until the timing answer sets a target, buffers keep flowing to the handler but
            // cannot end the drain.
            targetKnown_ = false;
            onDrained_ = std::move(onDrained);
            // The stream's time is that of the newest sample the source captured; whatever
            // the server still holds up to it arrives in the next fragments.
            pa_operation* update = pa_stream_update_timing_info(
                stream_,
                [](pa_stream*, int, void* self) {
                    static_cast<PulseCapture*>(self)->onTimingUpdated();
                },
                this);
            if (update)
                pa_operation_unref(update);
            // A smaller fragment makes the server hand over the rest sooner.
            pa_buffer_attr attributes = *pa_stream_get_buffer_attr(stream_);
            pa_sample_spec spec = *pa_stream_get_sample_spec(stream_);
            attributes.fragsize =
                static_cast<uint32_t>(pa_usec_to_bytes(10 * PA_USEC_PER_MSEC, &spec));
            if (pa_operation* smaller =
                    pa_stream_set_buffer_attr(stream_, &attributes, nullptr, nullptr))
                pa_operation_unref(smaller);
            drainTimer_ = pa_context_rttime_new(
                context_, pa_rtclock_now() + drainLimitMs * PA_USEC_PER_MSEC,
                [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
                    static_cast<PulseCapture*>(self)->completeDrain();
                },
                this);
            return;
        }
    }
    // Reached without a ready stream. The lock's scope has ended, which `stop` needs to join the
    // loop's thread, and onDrained was not moved from on this path.
    stop();
    onDrained();
}

void PulseCapture::onTimingUpdated() {
    pa_usec_t time = 0;
    if (!draining_ || pa_stream_get_time(stream_, &time) < 0) {
        return;
    }
    // Converts time to bytes so it compares with bytesRead_: 2 s at 48000 Hz stereo give 768000.
    // If everything was read already, no further buffer may come to end the drain, hence the check
    // below.
    drainTarget_ = pa_usec_to_bytes(time, pa_stream_get_sample_spec(stream_));
    targetKnown_ = true;
    if (bytesRead_ >= drainTarget_)
        completeDrain();
}

void PulseCapture::completeDrain() {
    // The read callback, the timing answer, the timer and a failure can each get here; the first
    // one wins and the rest return.
    if (!draining_)
        return;
    draining_ = false;
    recording_ = false;
    closeStream();
    if (Drained drained = std::exchange(onDrained_, nullptr))
        drained();
}

void PulseCapture::closeStream() {
    if (drainTimer_) {
        pa_threaded_mainloop_get_api(loop_)->time_free(drainTimer_);
        drainTimer_ = nullptr;
    }
    if (stream_) {
        // Callbacks go first, so that our own disconnect does not arrive in onStreamState as a
        // failure.
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
}

void PulseCapture::stop() {
    if (!loop_)
        return;
    Started pendingStart;
    {
        Locked locked(loop_);
        pendingStart = std::exchange(onStarted_, nullptr);
        // Must precede clearing recording_, without which noteBreak records nothing.
        if (stream_ && recording_ && pa_stream_get_state(stream_) != PA_STREAM_READY)
            noteBreak(PA_ERR_KILLED);
        recording_ = false;
        draining_ = false;
        onDrained_ = nullptr;
        closeStream();
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
    }
    // The lock is released by now; stopping waits for the loop's thread, which may need it to
    // finish.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    handler_ = nullptr;
    // Whoever waits for the start learns that it will not come.
    if (pendingStart)
        pendingStart(describe(PA_ERR_KILLED));
}

} // namespace Parlo
