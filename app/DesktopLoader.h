#pragma once

#include <filesystem>
#include <vector>

namespace Parlo {

// Loads the desktop application library and runs it. Runs before any QCoreApplication exists.
class DesktopLoader {
public:
    // Where the library may be, in the order tried: beside the executable (the build tree),
    // then the installation's library folder, found relative to the executable.
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& executable);

    // Runs the desktop application with these arguments and returns its exit code; when the
    // library is missing or cannot be loaded, says why on standard error and returns 1.
    static int run(int argc, char* argv[]);
};

} // namespace Parlo
