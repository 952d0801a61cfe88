#pragma once

namespace Parlo {

// The microphone permission. On Linux only `denied` and `authorized` are ever reported.
enum class MicrophoneStatus { notDetermined, restricted, denied, authorized };

} // namespace Parlo
