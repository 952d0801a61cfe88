#pragma once

#include <QString>
#include <optional>

namespace Parlo {

// Where whisper.cpp's server program is on this computer. It is `whisper-server` since
// whisper.cpp 1.7.4, in the package `whisper-cpp` on Arch (extra), `whisper-server` on Alpine
// (community), `whisper.cpp-tools` on Debian unstable and Ubuntu's newest series, and the
// Homebrew formula `whisper.cpp`; Fedora's `whisper-cpp` ships only the libraries.
class WhisperServerProgram {
public:
    // `given` when the user named a program (it must be an executable file), else the first
    // `whisper-server` on PATH or in the usual install folders.
    static std::optional<QString> find(const QString& given = {});
    // Which package to install, for Setup.
    static QString installHint();
};

} // namespace Parlo
