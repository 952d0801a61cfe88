#pragma once

#include "BenchProcess.h"

#include <QByteArray>
#include <memory>

namespace ParloBench {

// A small shell process that outlives this one: when this process dies without stopping the
// bench (crash, abort, SIGKILL from a test timeout), the watchdog sees its stdin close and kills
// every process group it was told about and every process carrying the bench's marker variable.
class ProcessWatchdog {
public:
    ProcessWatchdog(const QByteArray& markerEntry, const QString& logPath);

    void watchGroup(pid_t group);
    pid_t pid() const { return process_->pid(); }

private:
    std::unique_ptr<BenchProcess> process_;
};

} // namespace ParloBench
