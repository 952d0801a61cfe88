#include "PackArchive.h"

#include "ParloCore/dictation/ServiceError.h"

#include <QCoroProcess>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace Parlo {

namespace {

const QString damaged = QStringLiteral("The language pack archive is damaged.");

// Runs tar with `arguments`; its standard output as lines. Throws `damaged` when tar fails.
QCoro::Task<QStringList> runTar(QStringList arguments) {
    QProcess tar;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    tar.setProcessEnvironment(environment);
    tar.setStandardInputFile(QProcess::nullDevice());
    tar.setStandardErrorFile(QProcess::nullDevice());
    auto process = qCoro(tar);
    if (!co_await process.start(QStringLiteral("tar"), arguments))
        throw ParloCore::ServiceError(QStringLiteral("Couldn't run tar to unpack the language."));
    const bool finished = co_await process.waitForFinished(std::chrono::minutes(2));
    if (!finished || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        throw ParloCore::ServiceError(damaged);
    QStringList lines = QString::fromUtf8(tar.readAllStandardOutput()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    co_return lines;
}

// Components of an entry's name, or nothing when it is absolute or has "." or "..".
std::optional<QStringList> components(QString name) {
    if (name.endsWith(u'/'))
        name.chop(1);
    if (name.isEmpty() || name.startsWith(u'/'))
        return std::nullopt;
    const QStringList parts = name.split(u'/');
    for (const auto& part : parts)
        if (part.isEmpty() || part == u"." || part == u"..")
            return std::nullopt;
    return parts;
}

// Folders 0755 and files 0644 under `path`, whatever the archive said: a pack stays readable,
// removable, and holds nothing executable.
void normalisePermissions(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink())
        return;
    if (!info.isDir()) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    for (const auto& name : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot))
        normalisePermissions(QDir(path).filePath(name));
}

} // namespace

PackArchive::PackArchive(QString path)
    : path_(std::move(path)) {}

std::optional<QString> PackArchive::topFolder(const QStringList& names,
                                              const QStringList& details) {
    if (names.isEmpty() || names.size() != details.size())
        return std::nullopt;
    std::optional<QString> top;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The first character of a verbose line is the entry's type: '-' file, 'd' folder;
        // links, devices and fifos have their own letters.
        const QChar type = details[i].isEmpty() ? QChar() : details[i].front();
        const auto parts = components(names[i]);
        if ((type != u'-' && type != u'd') || !parts || (parts->size() == 1 && type != u'd'))
            return std::nullopt;
        if (top && *top != parts->front())
            return std::nullopt;
        top = parts->front();
    }
    return top;
}

QCoro::Task<QString> PackArchive::unpackInto(QString destination) const {
    // Argument lists are built outside the co_await expressions: GCC 12 rejects braced lists
    // inside them.
    const QString quoting = QStringLiteral("--quoting-style=escape");
    const QStringList listNames{quoting, QStringLiteral("-tzf"), path_};
    const QStringList listDetails{quoting, QStringLiteral("-tzvf"), path_};
    const QStringList extract{QStringLiteral("-xzf"),
                              path_,
                              QStringLiteral("-C"),
                              destination,
                              QStringLiteral("--no-same-owner"),
                              QStringLiteral("--no-same-permissions"),
                              QStringLiteral("--no-overwrite-dir")};
    const QStringList names = co_await runTar(listNames);
    const QStringList details = co_await runTar(listDetails);
    const auto top = topFolder(names, details);
    if (!top)
        throw ParloCore::ServiceError(
            QStringLiteral("The language pack archive holds files it shouldn't."));
    std::exception_ptr failure;
    try {
        co_await runTar(extract);
    } catch (...) {
        failure = std::current_exception();
    }
    // Also after a failure, so that the caller can remove what was written.
    normalisePermissions(destination);
    if (failure)
        std::rethrow_exception(failure);
    co_return QDir(destination).filePath(*top);
}

} // namespace Parlo
