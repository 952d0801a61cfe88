/*
 * Recognises a Chromium-based process by following its exe link to the program's folder and
 * looking for a V8 snapshot there.
 */
#include "ChromiumProcess.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace Parlo {

bool ChromiumProcess::runs(qint32 processId, const QString& processes) {
    const QDir process(processes + u'/' + QString::number(processId));
    const QString program = QFileInfo(process.filePath(QStringLiteral("exe"))).symLinkTarget();
    // Empty when the process has ended or its link may not be read; that also answers false.
    if (program.isEmpty())
        return false;
    // A sandboxed program's path is inside its own root.
    const QString folder = process.filePath(QStringLiteral("root")) + QFileInfo(program).path();
    static const std::array<QLatin1String, 2> snapshots{QLatin1String("v8_context_snapshot.bin"),
                                                        QLatin1String("snapshot_blob.bin")};
    // For process 42 running /opt/app/app, the first path tried is
    // /proc/42/root/opt/app/v8_context_snapshot.bin.
    for (const auto& snapshot : snapshots)
        if (QFileInfo::exists(folder + u'/' + snapshot))
            return true;
    return false;
}

} // namespace Parlo
