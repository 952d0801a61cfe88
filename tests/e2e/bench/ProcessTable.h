#pragma once

#include <QByteArray>
#include <QList>
#include <sys/types.h>

namespace ParloBench {

// Reads /proc to find the processes of a bench, including helpers its programs started.
class ProcessTable {
public:
    // Every live process below one of `roots` (roots excluded).
    static QList<pid_t> descendantsOf(const QList<pid_t>& roots);
    // Every live process whose initial environment holds the exact entry `variable` ("KEY=VALUE").
    static QList<pid_t> withEnvironmentEntry(const QByteArray& variable);
    // True while `pid` exists and is not a zombie.
    static bool isRunning(pid_t pid);
    // Reaps `pid` if it is an ended child of this process (directly or as subreaper).
    static void reapIfChild(pid_t pid);
};

} // namespace ParloBench
