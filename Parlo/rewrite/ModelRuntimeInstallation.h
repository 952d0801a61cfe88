#pragma once

namespace Parlo {

// Whether a local model runtime is installed on this computer, running or not.
class ModelRuntimeInstallation {
public:
    // True when an `ollama` executable is on PATH or in a usual place, or a systemd unit for
    // it exists. Reads only the file system.
    static bool isInstalled();
};

} // namespace Parlo
