#include "PulseCapture.h"

#include "ParloCore/dictation/ServiceError.h"

#include <pulse/pulseaudio.h>

namespace Parlo {

namespace {

void signalLoop(void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

struct SourceFormat {
    pa_threaded_mainloop* loop;
    bool done = false;
    bool found = false;
    pa_sample_spec spec{};
};

} // namespace

PulseCapture::~PulseCapture() {
    stop();
}

void PulseCapture::start(BufferHandler handler) {
    stop();
    interruption_.clear();
    handler_ = std::move(handler);
    loop_ = pa_threaded_mainloop_new();
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0)
        fail(PA_ERR_INTERNAL);
    pa_threaded_mainloop_lock(loop_);
    try {
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Parlo");
        if (!context_)
            fail(PA_ERR_INTERNAL);
        pa_context_set_state_callback(
            context_, [](pa_context*, void* loop) { signalLoop(loop); }, loop_);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            fail(pa_context_errno(context_));
        waitForContext();
        int rate = 0;
        int channels = 0;
        readSourceFormat(rate, channels);
        openStream(rate, channels);
    } catch (...) {
        pa_threaded_mainloop_unlock(loop_);
        stop();
        throw;
    }
    pa_threaded_mainloop_unlock(loop_);
}

void PulseCapture::fail(int error) {
    throw ParloCore::ServiceError(QString::fromUtf8(pa_strerror(error)));
}

void PulseCapture::waitForContext() {
    for (;;) {
        const auto state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY)
            return;
        if (!PA_CONTEXT_IS_GOOD(state))
            fail(pa_context_errno(context_));
        pa_threaded_mainloop_wait(loop_);
    }
}

void PulseCapture::readSourceFormat(int& rate, int& channels) {
    SourceFormat format{loop_};
    pa_operation* operation = pa_context_get_source_info_by_name(
        context_, "@DEFAULT_SOURCE@",
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* format = static_cast<SourceFormat*>(data);
            if (info && eol == 0) {
                format->spec = info->sample_spec;
                format->found = true;
            } else {
                format->done = true;
            }
            signalLoop(format->loop);
        },
        &format);
    if (!operation)
        fail(pa_context_errno(context_));
    while (!format.done)
        pa_threaded_mainloop_wait(loop_);
    pa_operation_unref(operation);
    if (!format.found)
        fail(pa_context_errno(context_) ? pa_context_errno(context_) : PA_ERR_NOENTITY);
    rate = static_cast<int>(format.spec.rate);
    channels = format.spec.channels;
}

void PulseCapture::openStream(int rate, int channels) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(rate),
                              static_cast<uint8_t>(channels)};
    stream_ = pa_stream_new(context_, "Dictation", &spec, nullptr);
    if (!stream_)
        fail(pa_context_errno(context_));
    rate_ = rate;
    channels_ = channels;
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* loop) { signalLoop(loop); }, loop_);
    pa_stream_set_read_callback(stream_, &PulseCapture::onRead, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(100 * PA_USEC_PER_MSEC, &spec));
    if (pa_stream_connect_record(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        fail(pa_context_errno(context_));
    for (;;) {
        const auto state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY)
            return;
        if (!PA_STREAM_IS_GOOD(state))
            fail(pa_context_errno(context_));
        pa_threaded_mainloop_wait(loop_);
    }
}

void PulseCapture::onRead(pa_stream* stream, std::size_t, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0) {
        if (bytes == 0)
            break;
        if (data) {
            const std::size_t frames = bytes / (sizeof(float) * capture->channels_);
            capture->handler_(static_cast<const float*>(data), frames, capture->channels_,
                              capture->rate_);
        }
        pa_stream_drop(stream);
    }
}

void PulseCapture::stop() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    if (stream_ && pa_stream_get_state(stream_) != PA_STREAM_READY) {
        const int error = context_ ? pa_context_errno(context_) : PA_ERR_CONNECTIONTERMINATED;
        interruption_ = QString::fromUtf8(pa_strerror(error ? error : PA_ERR_KILLED));
    }
    if (stream_) {
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    handler_ = nullptr;
}

} // namespace Parlo
