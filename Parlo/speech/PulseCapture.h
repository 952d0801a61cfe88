#pragma once

#include <QString>
#include <cstddef>
#include <functional>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace Parlo {

// Records the sound server's default source through libpulse's threaded main loop, as float32
// at the source's own rate and channel count, in buffers of about 100 ms.
class PulseCapture {
public:
    // Called on the sound server's thread for every captured buffer; must never block.
    using BufferHandler =
        std::function<void(const float* interleaved, std::size_t frames, int channels, int rate)>;

    PulseCapture() = default;
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // Connects and starts recording; returns once the stream runs. Throws ServiceError with the
    // sound server's own description when there is no server or no input source; then nothing
    // is left running.
    void start(BufferHandler handler);
    // Stops recording; no handler call happens after it returns. Harmless when stopped.
    void stop();
    // Why the recording broke off before stop() (the server went away, the source was removed),
    // as the sound server describes it; empty when it ran until stop(). Reset by start().
    QString interruption() const { return interruption_; }

private:
    void fail(int error);
    void waitForContext();
    void readSourceFormat(int& rate, int& channels);
    void openStream(int rate, int channels);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    BufferHandler handler_;
    int channels_ = 1;
    int rate_ = 0;
    QString interruption_;
};

} // namespace Parlo
