#pragma once

#include <QObject>
#include <functional>

typedef struct pa_context pa_context;
typedef struct pa_threaded_mainloop pa_threaded_mainloop;
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;

namespace Parlo {

// Tells when the sound server's answer about the microphone may have changed: the server
// appeared (Parlo may start before it at login), went away, or its sources or default source
// changed. Keeps one connection on a libpulse thread of its own, made again a second after the
// server went away; `onChange` runs on the main thread. Lives on the main thread.
class SoundServerWatch {
public:
    explicit SoundServerWatch(std::function<void()> onChange);
    ~SoundServerWatch();
    SoundServerWatch(const SoundServerWatch&) = delete;
    SoundServerWatch& operator=(const SoundServerWatch&) = delete;

private:
    // These run on the libpulse thread with its lock held.
    void connect();
    void changed();
    static void stateChanged(pa_context* context, void* self);
    static void serverEvent(pa_context* context, int type, unsigned index, void* self);
    static void reconnectDue(pa_mainloop_api* api, pa_time_event* event, const timeval* when,
                             void* self);

    std::function<void()> onChange_;
    QObject receiver_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

} // namespace Parlo
