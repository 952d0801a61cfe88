#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

namespace Parlo {

// Records the sound server's default source through libpulse's threaded main loop, as float32
// at the source's own rate and channel count, in buffers of about 100 ms. Starting never waits
// for the sound server, and finishing hands over everything the source captured before it.
class PulseCapture {
public:
    // Called on the sound server's thread for every captured buffer; must never block.
    using BufferHandler =
        std::function<void(const float* interleaved, std::size_t frames, int channels, int rate)>;
    // Called once on the sound server's thread: an empty error when the stream records, else the
    // sound server's own description (no server, no input source). Must never block.
    using Started = std::function<void(QString error)>;
    // Called once on the sound server's thread after the last buffer was handed over.
    using Drained = std::function<void()>;

    // The longest `finish` waits for the sound server to hand over what it still holds.
    static constexpr int drainLimitMs = 400;

    PulseCapture() = default;
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // Connects and opens the stream in the background; returns at once.
    void start(BufferHandler handler, Started onStarted);
    // Keeps recording until every sample captured before this call has been handed to the
    // handler (or drainLimitMs passed), then ends the stream and calls `onDrained`. Without a
    // running stream `onDrained` is called at once.
    void finish(Drained onDrained);
    // Stops recording; no handler or completion call happens after it returns. Harmless when
    // stopped.
    void stop();
    // Why the recording broke off before stop() (the server went away, the source was removed),
    // as the sound server describes it; empty when it ran until stop(). Reset by start().
    QString interruption() const;
    // The sound server's name of the source being recorded. Read it only on the sound server's
    // thread, in the buffer handler: it is set there before the first buffer.
    const QString& sourceName() const { return sourceName_; }

private:
    static QString describe(int error);
    void connectContext();
    void onContextState();
    void openStream(int rate, int channels);
    void onStreamState();
    void reportStarted(const QString& error);
    void noteBreak(int fallback);
    void onTimingUpdated();
    void completeDrain();
    void closeStream();
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* drainTimer_ = nullptr;
    BufferHandler handler_;
    Started onStarted_;
    Drained onDrained_;
    int channels_ = 1;
    int rate_ = 0;
    QString interruption_; // written under the loop's lock
    QString sourceName_;
    bool recording_ = false; // the stream became ready and has not been ended by us
    std::uint64_t bytesRead_ = 0;
    std::uint64_t drainTarget_ = 0; // bytes the source had captured when `finish` was called
    bool draining_ = false;
    bool targetKnown_ = false;
};

} // namespace Parlo
