#pragma once

#include "MicrophoneStatus.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

namespace Parlo {

// Asks the sound server (PulseAudio, or PipeWire through pipewire-pulse) whether Parlo may
// record: `authorized` when it accepts a connection and has a default input source, `denied`
// otherwise. The question runs on a short-lived thread of its own and gives up after `timeout`.
class SoundServerProbe {
public:
    static constexpr int timeoutMilliseconds = 2000;

    SoundServerProbe();
    ~SoundServerProbe();

    // Resumes on the main thread with the answer.
    QCoro::Task<MicrophoneStatus> check();

private:
    struct Worker;
    QObject context_;
    std::shared_ptr<Worker> running_;
};

} // namespace Parlo
