#pragma once

#include "BenchProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ParloBench {

// A desktop a BenchTarget runs in: it starts programs in its session and has a folder for the
// files they make.
class TargetHost {
public:
    virtual ~TargetHost() = default;

    // A path in the desktop's folder for a file a scenario makes.
    virtual QString filePath(const QString& name) const = 0;
    // Starts a target application in the desktop's session with `extra` variables; the desktop
    // owns it. Throws BenchError.
    virtual BenchProcess& launchTarget(const QString& name, const QStringList& arguments,
                                       const QProcessEnvironment& extra) = 0;
    // Ends a launched program (SIGTERM to its group, then SIGKILL after `graceMs`).
    virtual void terminate(BenchProcess& process, int graceMs) = 0;
};

} // namespace ParloBench
