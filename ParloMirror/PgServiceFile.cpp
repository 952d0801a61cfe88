/*
 * Looks up sections in libpq's service files, trying the user's file before the system's. Both
 * public methods walk the paths of serviceFiles and have section parse each one afresh, so nothing
 * is cached between calls. The first file that holds the section settles the answer.
 */
#include "PgServiceFile.h"

#include <QDir>
#include <QFile>
#include <optional>

namespace ParloCore {

namespace {
QStringList serviceFiles() {
    const QString userFile = qEnvironmentVariableIsSet("PGSERVICEFILE")
                                 ? qEnvironmentVariable("PGSERVICEFILE")
                                 : QDir::home().filePath(QStringLiteral(".pg_service.conf"));
    const QString systemFolder = qEnvironmentVariableIsSet("PGSYSCONFDIR")
                                     ? qEnvironmentVariable("PGSYSCONFDIR")
                                     : QStringLiteral("/etc/postgresql-common");
    return {userFile, QDir(systemFolder).filePath(QStringLiteral("pg_service.conf"))};
}

// The wanted values of the section, or nothing when the file has no such section.
std::optional<QHash<QString, QString>> section(const QString& path, const QString& service,
                                               const QStringList& keys) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QByteArray wanted = '[' + service.toUtf8() + ']';
    bool inside = false;
    bool found = false;
    QHash<QString, QString> values;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inside = line == wanted;
            found = found || inside;
            continue;
        }
        // Splits at the first equals sign, so a value may contain more of them. A line such as
        // #sslmode=require gives the key #sslmode, which differs from sslmode.
        const qsizetype equals = line.indexOf('=');
        if (!inside || equals < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals)).trimmed();
        if (keys.contains(key))
            values.insert(key, QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return found ? std::optional(values) : std::nullopt;
}
} // namespace

bool PgServiceFile::defines(const QString& service) {
    for (const QString& path : serviceFiles()) {
        // With no keys the hash is empty, yet the optional still tells whether the section exists.
        if (section(path, service, {}))
            return true;
    }
    return false;
}

QHash<QString, QString> PgServiceFile::values(const QString& service, const QStringList& keys) {
    for (const QString& path : serviceFiles()) {
        // Files aren't merged: a key absent from the user's section stays absent even if the
        // system's section has it.
        if (std::optional<QHash<QString, QString>> found = section(path, service, keys))
            return *found;
    }
    return {};
}

} // namespace ParloCore
