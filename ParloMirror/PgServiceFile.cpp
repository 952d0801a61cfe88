#include "PgServiceFile.h"

#include <QDir>
#include <QFile>

namespace ParloCore {

namespace {
bool hasSection(const QString& path, const QString& service) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray wanted = '[' + service.toUtf8() + ']';
    while (!file.atEnd()) {
        if (file.readLine().trimmed() == wanted)
            return true;
    }
    return false;
}
} // namespace

bool PgServiceFile::defines(const QString& service) {
    const QString userFile = qEnvironmentVariableIsSet("PGSERVICEFILE")
                                 ? qEnvironmentVariable("PGSERVICEFILE")
                                 : QDir::home().filePath(QStringLiteral(".pg_service.conf"));
    const QString systemFolder = qEnvironmentVariableIsSet("PGSYSCONFDIR")
                                     ? qEnvironmentVariable("PGSYSCONFDIR")
                                     : QStringLiteral("/etc/postgresql-common");
    return hasSection(userFile, service) ||
           hasSection(QDir(systemFolder).filePath(QStringLiteral("pg_service.conf")), service);
}

} // namespace ParloCore
