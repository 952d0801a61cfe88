/*
 * Looks for the whisper-server executable at a path the caller names, or else on PATH and then in
 * a fixed list of install folders, and supplies a translated hint on installing it. No result is
 * kept, so each search reads the disk again.
 */
#include "WhisperServerProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Parlo {

namespace {

constexpr auto programName = "whisper-server";

// The isFile() test matters because a folder can carry the execute permission too.
bool isProgram(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

} // namespace

std::optional<QString> WhisperServerProgram::find(const QString& given) {
    // A given path is final: if it is not an executable file the result is empty, without falling
    // back to PATH. A relative path comes back absolute.
    if (!given.isEmpty())
        return isProgram(given) ? std::optional(QFileInfo(given).absoluteFilePath()) : std::nullopt;
    const QString name = QString::fromLatin1(programName);
    if (const QString onPath = QStandardPaths::findExecutable(name); !onPath.isEmpty())
        return onPath;
    const QString home = QDir::homePath();
    const QStringList folders = {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
                                 QStringLiteral("/home/linuxbrew/.linuxbrew/bin"),
                                 home + QStringLiteral("/.linuxbrew/bin"),
                                 home + QStringLiteral("/.local/bin")};
    // The order decides: a copy in /usr/local/bin wins over one in ~/.local/bin.
    for (const QString& folder : folders)
        if (isProgram(folder + u'/' + name))
            return folder + u'/' + name;
    return std::nullopt;
}

QString WhisperServerProgram::installHint() {
    return QCoreApplication::translate(
        "WhisperServerProgram",
        "Install whisper.cpp's server (whisper-server): on Arch the package whisper-cpp, on "
        "Alpine whisper-server, on Debian unstable and Ubuntu whisper.cpp-tools, with Homebrew "
        "whisper.cpp. Fedora's whisper-cpp has no server: build whisper.cpp and give the path "
        "of its whisper-server here.");
}

} // namespace Parlo
