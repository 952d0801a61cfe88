/*
 * Looks for traces of the runtime from the cheapest guess to the broadest, stopping at the first
 * hit: PATH, fixed folders, then service units. Nothing is started or contacted.
 */
#include "ModelRuntimeInstallation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Parlo {

bool ModelRuntimeInstallation::isInstalled() {
    const QString executable = QStringLiteral("ollama");
    if (!QStandardPaths::findExecutable(executable).isEmpty())
        return true;
    // A program started from the desktop may have a shorter PATH than a shell, so usual folders
    // are searched explicitly.
    const QStringList folders{QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
                              QStringLiteral("/snap/bin"), QStringLiteral("/opt/ollama/bin")};
    if (!QStandardPaths::findExecutable(executable, folders).isEmpty())
        return true;
    // A unit file also reveals a runtime whose executable lies elsewhere.
    const QString unit = QStringLiteral("ollama.service");
    const QStringList unitFolders{QStringLiteral("/etc/systemd/system"),
                                  QStringLiteral("/usr/lib/systemd/system"),
                                  QStringLiteral("/lib/systemd/system"),
                                  QDir::homePath() + QStringLiteral("/.config/systemd/user")};
    return std::any_of(unitFolders.begin(), unitFolders.end(), [&](const QString& folder) {
        return QFileInfo::exists(folder + u'/' + unit);
    });
}

} // namespace Parlo
