/*
 * Finds the desktop library next to the running executable or in the installed folder, loads it
 * and passes control to its entry function. The first candidate that exists decides: if it does
 * not load or lacks the entry symbol, the search ends with an error instead of trying the next.
 * Each failure prints one message and yields exit code 1.
 */
#include "DesktopLoader.h"

#include "DesktopEntry.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <system_error>

namespace Parlo {

namespace {

using DesktopEntry = int (*)(int, char**);

int loadFailure(const std::string& reason) {
    std::fprintf(stderr, "parlo: %s\n", reason.c_str());
    return 1;
}

} // namespace

std::vector<std::filesystem::path>
DesktopLoader::candidates(const std::filesystem::path& executable) {
    const std::filesystem::path folder = executable.parent_path();
    return {folder / desktopLibraryName,
            (folder / PARLO_DESKTOP_LIBRARY_FOLDER / desktopLibraryName).lexically_normal()};
}

int DesktopLoader::run(int argc, char* argv[]) {
    std::error_code error;
    // The kernel's link names the real file even when the program was started through PATH or a
    // symbolic link.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return loadFailure("cannot find its own executable: " + error.message());
    std::string looked;
    for (const std::filesystem::path& candidate : candidates(executable)) {
        // The error_code overload does not throw; a path that cannot be examined counts as missing
        // and is listed in the final message.
        if (!std::filesystem::exists(candidate, error)) {
            looked += "\n  " + candidate.string();
            continue;
        }
        // Every symbol resolved now: a library that does not fit fails here, with its reason.
        void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return loadFailure("cannot load " + candidate.string() + ": " + dlerror());
        const auto entry = reinterpret_cast<DesktopEntry>(dlsym(library, desktopEntrySymbol));
        if (!entry)
            return loadFailure(candidate.string() +
                               " is not Parlo's desktop library: " + dlerror());
        // The library stays loaded until the process ends: its objects live until exit.
        return entry(argc, argv);
    }
    return loadFailure(std::string("the desktop application is missing: ") + desktopLibraryName +
                       " is in none of" + looked);
}

} // namespace Parlo
